#pragma once

#include "data/data_dir.h"
#include "data/record_store.h"
#include "data/session.h"
#include "platform/clock.h"
#include "platform/scripted_prompts.h"

#include <QDateTime>
#include <QTemporaryDir>

// A naive date-time, as the program keeps them (see platform/clock.h).
inline QDateTime naiveTime(int year, int month, int day, int hour = 0, int minute = 0,
                           int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

// A session over a fresh temporary data directory, with a fixed clock and scripted prompts.
struct SessionFixture
{
    explicit SessionFixture(const QDateTime& now = naiveTime(2012, 3, 5, 9)) : clock(now) {}

    QTemporaryDir dir;
    FixedClock clock;
    ScriptedPrompts prompts;
    RecordStore store{&clock};
    Session session{store, DataDir(dir.path()), clock, prompts};

    QString path(const QString& name) const { return session.dataDir().path(name); }
};
