/*
 * Gathers seven embedded PNG sizes into one icon and passes it as the theme lookup's fallback.
 */
#include "app/ui/program_icon.h"

QIcon programIcon()
{
    QIcon builtIn;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        builtIn.addFile(QStringLiteral(":/icons/taliborn-%1.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(QStringLiteral("taliborn"), builtIn);
}
