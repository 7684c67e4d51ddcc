// quintaro-bench-call: runs the station in a demo program folder against the
// simulated bus on a pseudo-terminal, with 990 numbers waiting at key 1, while
// the four counter keypads press "next" and then go idle ("00", which closes
// the call) in turn; measures the time from the last byte of each "02" answer
// to the first byte of the station's "E5" reply.

#include "PtyBus.h"
#include "SimBus.h"
#include "StationProcess.h"

#include "queue/DayFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Waiting = 990;
constexpr int Calls = 120;
// The whole run stops here, whether or not every scripted call was made.
constexpr int LimitMs = 300000;

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

int fail(sim::StationProcess& station, const char* what) {
    std::fprintf(stderr, "quintaro-bench-call: %s\n%s\n", what, station.output().constData());
    return 1;
}

// Today's day file with numbers 0001 to 0990 waiting at key 1.
QByteArray busyDay(const QDate& today) {
    queue::Queues q;
    q.InitDefault();
    for (int i = 1; i <= Waiting; ++i) {
        q.KeyQueue[1].Num[i] = QByteArray::number(i).rightJustified(4, '0');
        q.KeyQueue[1].Status[i] = queue::StatusWaiting;
    }
    q.KeyQueue[1].Next = Waiting + 1;
    q.TicketCount = Waiting + 1;
    return queue::buildDayFile(q, today, queue::LockLine{});
}

bool isAnswer(const sim::SimAnswer& a, const QByteArray& code) {
    return a.acceptable && a.deliveredTime >= 0 && a.polledAddr >= 1 && a.polledAddr <= 4 &&
           a.bytes.mid(3, 2) == code;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);

    sim::SimBus bus;
    sim::PtyBus pty(bus);
    sim::StationProcess station(QStringLiteral(QUINTARO_EXECUTABLE));
    const QString link =
        station.sandboxPath(QStringLiteral("ttyBENCH%1").arg(QCoreApplication::applicationPid()));
    if (!pty.open() || !pty.createLink(link) || !station.mapPort(link))
        return fail(station, "no pseudo-terminal");
    bus.setLatency(0.002);

    // The demo branch: key 1 served by counters 1 and 2 and, as its second group, by 3 and 4.
    const QDir demo(QStringLiteral(QUINTARO_DEMO_DIR));
    for (const QString& name : demo.entryList(QDir::Files)) {
        QFile f(demo.filePath(name));
        if (f.open(QIODevice::ReadOnly)) station.writeProgramFile(name, f.readAll());
    }
    const QDate today = QDate::currentDate();
    station.writeProgramFile(sim::StationProcess::dayFileName(today), busyDay(today));
    for (int i = 0; i < Calls / 4; ++i)
        for (int c = 1; c <= 4; ++c) {
            bus.pressNext(c);
            bus.keypadIdle(c);
        }

    std::printf("starting %s (it polls after 5 s)\n", QUINTARO_EXECUTABLE);
    std::fflush(stdout);
    if (!station.start()) return fail(station, "the station did not start");
    QElapsedTimer running;
    running.start();
    auto calls = [&] {
        int n = 0;
        for (const sim::SimFrame& f : bus.frames())
            n += f.kind == sim::SimFrame::Kind::Cmd && f.code == "E5";
        return n;
    };
    auto scripted = [&] {
        int n = 0;
        for (int c = 1; c <= 4; ++c)
            n += bus.pendingAnswers(quint8(c));
        return n;
    };
    const bool whole = sim::StationProcess::waitFor([&] { return scripted() == 0; }, LimitMs);
    const double seconds = double(running.elapsed()) / 1000.0;
    sim::StationProcess::waitFor([] { return false; }, 2000);
    station.terminate();
    station.waitForExit(15000);

    const QList<sim::SimFrame> frames = bus.frames();
    std::vector<double> latencies;
    int unanswered = 0;
    for (const sim::SimAnswer& a : bus.answers()) {
        if (!isAnswer(a, "02")) continue;
        const auto next = std::find_if(frames.begin(), frames.end(),
                                       [&](const sim::SimFrame& f) { return f.startTime > a.deliveredTime; });
        if (next == frames.end() || next->code != "E5" || next->addrValue() != a.polledAddr) {
            ++unanswered;
            continue;
        }
        latencies.push_back((next->startTime - a.deliveredTime) * 1000.0);
        if (latencies.back() > 2.0)
            std::printf("  call %zu at counter %d: %.2f ms\n", latencies.size(), a.polledAddr,
                        latencies.back());
    }
    if (latencies.empty()) return fail(station, "no call was made");
    int pressed = 0;
    for (const sim::SimAnswer& a : bus.answers())
        pressed += isAnswer(a, "02");
    if (whole)
        std::printf("all %d scripted calls made in %.0f s\n", Calls, seconds);
    else
        std::printf(
            "CUT SHORT at the %d s limit: %d of the %d scripted \"next\" presses reached the station\n",
            LimitMs / 1000, pressed, Calls);
    std::printf("\"02\" to \"E5\": median %.2f ms, p90 %.2f ms, p99 %.2f ms, max %.2f ms"
                " (%zu calls; %d \"02\" not answered by \"E5\" first; %d \"E5\" in all)\n",
                percentile(latencies, 0.5), percentile(latencies, 0.9), percentile(latencies, 0.99),
                *std::max_element(latencies.begin(), latencies.end()), latencies.size(), unanswered, calls());
    return 0;
}
