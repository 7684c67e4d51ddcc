#pragma once

#include "platform/SettingsStore.h"
#include "queue/DayFile.h"
#include "queue/Queues.h"

#include <QFile>

#include <initializer_list>
#include <utility>

// Small day files for the statistics tests, written by the station's own writer.
namespace statfix {

inline QByteArray num4(int v) {
    return QByteArray::number(v).rightJustified(4, '0');
}

// Counter c holds `used` finished numbers in slots 1..used.
inline queue::Queues dayWith(std::initializer_list<std::pair<int, int>> counters) {
    queue::Queues q;
    q.InitDefault();
    int n = 1;
    for (const auto& [c, used] : counters)
        for (int i = 0; i < used; ++i) {
            const int slot = q.CounterQueue[c].append(num4((n++ - 1) % 9999 + 1), queue::StatusDone);
            q.CounterQueue[c].Time[slot] = "08:01:15    13/12/26";
            q.CounterQueue[c].Dur[slot] = "0065";
        }
    return q;
}

inline QString dayPath(const QDate& date) {
    return platform::programFile(queue::dayFileName(date));
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

inline void writeDay(const QDate& date, const queue::Queues& q) {
    writeBytes(dayPath(date), queue::buildDayFile(q, date, queue::LockLine{}));
}

} // namespace statfix
