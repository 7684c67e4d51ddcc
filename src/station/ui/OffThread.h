#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <type_traits>

namespace station {

// Runs `work` on a worker thread of the global pool and hands its result to
// `done` on the window thread, from the event loop that is running then (a
// dialog's exec() or one of the station's waits), so the window thread stays
// free meanwhile: received frames, the timers and the voice go on. The bus is
// not polled all the same while the dialog that asked is modal: the polling
// loop stays in the wait its exec() is nested in until that dialog closes.
// `work` must own what it uses (capture by value) and touch no window. The
// returned object belongs to `owner`: deleting it, or `owner`, drops the
// result unseen; the worker ends by itself.
template <typename Work>
QObject* runOffThread(QObject* owner, Work work,
                      std::function<void(const std::invoke_result_t<Work>&)> done) {
    using Result = std::invoke_result_t<Work>;
    auto* watcher = new QFutureWatcher<Result>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, done = std::move(done)] {
        const Result result = watcher->result();
        watcher->deleteLater();
        done(result);
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
    return watcher;
}

} // namespace station
