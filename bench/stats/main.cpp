// Opens the day view on 31 December over a program folder holding 365 day
// files of a busy year (every slot of every queue used), and reads the same
// files whole, in the same run, with a warm cache. Prints the median time of
// each and their ratio; the goal is a ratio of at most 1.5.

#include "platform/Clock.h"
#include "platform/SettingsStore.h"
#include "queue/DayFile.h"
#include "tickets/mEnum.h"
#include "tickets/ui/frmPrintP.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

// Fills every slot of every key queue and every counter queue with a done number from 0001 up to
// SlotCount, so each day file has every slot in use; counter entries also carry a time and a
// duration.
queue::Queues busyDay() {
    queue::Queues q;
    q.InitDefault();
    for (int k = 1; k <= queue::KeyCount; ++k)
        for (int s = 1; s <= queue::SlotCount; ++s)
            q.KeyQueue[k].append(QByteArray::number(s).rightJustified(4, '0'), queue::StatusDone);
    for (int c = 1; c <= queue::CounterCount; ++c)
        for (int s = 1; s <= queue::SlotCount; ++s) {
            // append returns the slot it filled, and the time and duration are written to that
            // same slot.
            const int slot =
                q.CounterQueue[c].append(QByteArray::number(s).rightJustified(4, '0'), queue::StatusDone);
            q.CounterQueue[c].Time[slot] = "08:01:15    13/12/26";
            q.CounterQueue[c].Dur[slot] = "0065";
        }
    return q;
}

// Takes the samples by value, so sorting leaves the caller's vector alone; with 15 rounds the
// index is 15 / 2 = 7, the middle value.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform lets the day view be built without a display, unless the caller has
    // already chosen a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);

    QTemporaryDir dir;
    // The temporary folder becomes the current folder before any day file is written, and it is
    // removed with its files when dir goes out of scope.
    if (!dir.isValid() || !QDir::setCurrent(dir.path())) {
        out << "cannot make a program folder\n";
        return 1;
    }
    // The virtual clock fixes the time at 17:00 on 31 December 2026, so the day view opens on the
    // last day covered by the files.
    platform::VirtualClock clock(QDateTime(QDate(2026, 12, 31), QTime(17, 0)));
    platform::setClock(&clock);

    const queue::Queues q = busyDay();
    QStringList paths;
    qint64 bytes = 0;
    // Writes one file for each day of 2026, 365 in all, built from the same queues; the loop ends
    // once addDays reaches 2027.
    for (QDate d(2026, 1, 1); d.year() == 2026; d = d.addDays(1)) {
        const QByteArray file = queue::buildDayFile(q, d, queue::LockLine{});
        const QString path = platform::programFile(queue::dayFileName(d));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(file) != file.size()) {
            out << "cannot write " << path << '\n';
            return 1;
        }
        bytes += file.size();
        paths << path;
    }
    out << paths.size() << " day files, " << bytes / 1024 << " KB\n";

    // The plain read of every file is the baseline that the ratio divides by.
    auto readWhole = [&] {
        qint64 total = 0;
        for (const QString& p : paths) {
            QFile f(p);
            if (f.open(QIODevice::ReadOnly)) total += f.readAll().size();
        }
        return total;
    };
    QString yearOfCounter1;
    // Builds and destroys the form each time, so its whole construction is timed; the text of
    // counter 1's label is kept for printing.
    auto openDayView = [&] {
        tickets::frmPrintP view;
        yearOfCounter1 = view.lblNam(1)->text();
    };

    auto scanYear = [&] { tickets::YearScan scan(QStringLiteral("2026")); };

    // Warm the cache and the code once, then alternate the two.
    readWhole();
    openDayView();
    constexpr int Rounds = 15;
    std::vector<double> plain, view, scan;
    // Each round runs the three steps in the same order and restarts one timer between them, so
    // each sample holds only its own step.
    for (int r = 0; r < Rounds; ++r) {
        QElapsedTimer t;
        t.start();
        readWhole();
        plain.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        openDayView();
        view.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        scanYear();
        scan.push_back(t.nsecsElapsed() / 1e6);
    }
    const double p = median(plain);
    const double v = median(view);
    out << "read whole:     " << QString::number(p, 'f', 2) << " ms (median of " << Rounds << ")\n";
    out << "open day view:  " << QString::number(v, 'f', 2)
        << " ms (year total of counter 1: " << yearOfCounter1 << ")\n";
    out << "of which counting: " << QString::number(median(scan), 'f', 2) << " ms\n";
    // For example, a 10 ms read and a 14 ms view give a ratio of 1.40, which is within the goal.
    out << "ratio:          " << QString::number(v / p, 'f', 2) << " (goal <= 1.5)\n";
    // Clears the clock installed above before the local VirtualClock is destroyed.
    platform::setClock(nullptr);
    return 0;
}
