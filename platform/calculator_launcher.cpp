/*
 * Tries a fixed list of calculator names in order through a starter passed in by the caller and
 * stops at the first that starts, so the search itself does not depend on how processes are
 * launched.
 */
#include "platform/calculator_launcher.h"

#include <QProcess>

const QStringList& calculatorPrograms()
{
    static const QStringList programs = {
        QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
        QStringLiteral("galculator"),       QStringLiteral("mate-calc"),
        QStringLiteral("qalculate-gtk"),    QStringLiteral("xcalc"),
    };
    return programs;
}

QString startCalculator(const ProgramStarter& start)
{
    for (const QString& program : calculatorPrograms()) {
        if (start(program))
            return program;
    }
    return QString();
}

bool startDetachedProgram(const QString& program)
{
    return QProcess::startDetached(program, QStringList());
}
