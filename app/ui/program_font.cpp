/*
 * Builds a fresh font at each call, its families listed in fallback order.
 */
#include "app/ui/program_font.h"

QFont programFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Microsoft YaHei"),
                      QStringLiteral("SimSun")});
    font.setPointSize(9);
    return font;
}
