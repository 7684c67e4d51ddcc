#pragma once

#include "StationProcess.h"

#include "queue/DayFile.h"

#include <QDate>
#include <QDir>

#include <optional>

// Key 1's queue as the day file of `day` in the station's folder holds it;
// nothing when it cannot be read.
inline std::optional<queue::NumQueue> keyQueueOnDisk(const sim::StationProcess& station, const QDate& day) {
    const QString path = QDir(station.programDir()).filePath(sim::StationProcess::dayFileName(day));
    queue::Queues q;
    q.InitDefault();
    queue::LockLine locks;
    if (queue::loadDayFile(path, day, q, locks) != queue::LoadResult::Loaded) return std::nullopt;
    return q.KeyQueue[1];
}
