// quintaro-bench-poll: runs the station against the simulated bus on a
// pseudo-terminal and measures
//  (a) its CPU while it polls a bus where nobody answers, and
//  (b) the time from the last byte of an accepted answer to the first byte of
//      the station's next frame, and its CPU, while every keypad answers every
//      poll; then, for comparison, the same polling pattern run alone (a plain
//      poll() loop and a bare Qt widgets event loop).

#include "PtyBus.h"
#include "SimBus.h"
#include "StationProcess.h"

#include "queue/DayFile.h"

#include <QCoreApplication>
#include <QDate>
#include <QProcess>

#include <algorithm>
#include <cstdio>

namespace {

const quint8 kDevices[] = {0xFF, 0xAA, 1, 2, 3, 4};

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

int fail(sim::StationProcess& station, const char* what) {
    std::fprintf(stderr, "quintaro-bench-poll: %s\n%s\n", what, station.output().constData());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const double answeredSec = 30, settleSec = 3, silentSec = 20;

    sim::SimBus bus;
    sim::PtyBus pty(bus);
    // quintaro-bench-poll [--first-start] [program]
    // By default the station finds today's day file, as in its daily run; with
    // --first-start it starts in an empty folder, so the starting-number dialog
    // counts down over the first 15 s of the measurement. A program given runs
    // in the station's place (a profiler wrapped around it, say).
    const QStringList args = app.arguments().mid(1);
    const bool firstStart = args.contains(QStringLiteral("--first-start"));
    QString executable = QStringLiteral(QUINTARO_EXECUTABLE);
    for (const QString& a : args)
        if (!a.startsWith(QStringLiteral("--"))) executable = a;
    sim::StationProcess station(executable);
    const QString link =
        station.sandboxPath(QStringLiteral("ttyBENCH%1").arg(QCoreApplication::applicationPid()));
    if (!pty.open() || !pty.createLink(link) || !station.mapPort(link))
        return fail(station, "no pseudo-terminal");
    bus.setLatency(0.002);
    if (!firstStart) {
        const QDate today = QDate::currentDate();
        queue::Queues empty;
        empty.InitDefault();
        station.writeProgramFile(sim::StationProcess::dayFileName(today),
                                 queue::buildDayFile(empty, today, queue::LockLine{}));
    }

    std::printf("starting %s (it polls after 5 s)%s\n", qPrintable(executable),
                firstStart ? ", first start" : "");
    std::fflush(stdout);
    if (!station.start()) return fail(station, "the station did not start");
    if (!sim::StationProcess::waitFor([&] { return !bus.polls().isEmpty(); }, 20000))
        return fail(station, "the station never polled");

    // (b) every keypad answers every poll; the CPU meanwhile.
    const double busyCpu0 = station.cpuSeconds();
    const double busyT0 = sim::SimBus::steadySeconds();
    const int busyPolls0 = int(bus.polls().size());
    sim::StationProcess::waitFor([] { return false; }, int(answeredSec * 1000));
    const double busyCpu = station.cpuSeconds() - busyCpu0;
    const double busyWall = sim::SimBus::steadySeconds() - busyT0;
    const int busyPolls = int(bus.polls().size()) - busyPolls0;
    const QList<sim::SimFrame> frames = bus.frames();
    std::vector<double> latencies, ticketKeypads, counterKeypads;
    for (const sim::SimAnswer& a : bus.answers()) {
        if (!a.acceptable || a.deliveredTime < 0) continue;
        const auto next = std::find_if(frames.begin(), frames.end(),
                                       [&](const sim::SimFrame& f) { return f.startTime > a.deliveredTime; });
        if (next == frames.end()) continue;
        const double ms = (next->startTime - a.deliveredTime) * 1000.0;
        latencies.push_back(ms);
        // After a counter keypad's answer the cycle ends and the 0.1 s pacing follows.
        (a.polledAddr >= 1 && a.polledAddr <= 4 ? counterKeypads : ticketKeypads).push_back(ms);
    }

    // (a) nobody answers: after the counter keypads are skipped, measure the CPU.
    for (quint8 d : kDevices)
        bus.setSilent(d, true);
    sim::StationProcess::waitFor([] { return false; }, int(settleSec * 1000));
    const int pollsBefore = int(bus.polls().size());
    const double cpu0 = station.cpuSeconds();
    const double t0 = sim::SimBus::steadySeconds();
    sim::StationProcess::waitFor([] { return false; }, int(silentSec * 1000));
    const double cpu = station.cpuSeconds() - cpu0;
    const double wall = sim::SimBus::steadySeconds() - t0;
    const int polls = int(bus.polls().size()) - pollsBefore;

    station.terminate();
    station.waitForExit(15000);
    if (cpu0 < 0 || latencies.empty()) return fail(station, "nothing measured");

    // The same polling pattern without the station, on the same bus with
    // every keypad answering again: what the machine and the toolkit cost.
    for (quint8 d : kDevices)
        bus.setSilent(d, false);
    QProcess reference;
    reference.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), station.sandboxPath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")); // as the station runs
    reference.setProcessEnvironment(env);
    reference.start(QStringLiteral(REFERENCE_EXECUTABLE), {link});
    const bool referenceEnded =
        sim::StationProcess::waitFor([&] { return reference.state() == QProcess::NotRunning; }, 90000);
    if (!referenceEnded) {
        reference.kill();
        reference.waitForFinished(5000);
    }
    const QByteArray referenceOutput = reference.readAllStandardOutput();
    const bool referenceRan = referenceEnded && reference.exitStatus() == QProcess::NormalExit &&
                              reference.exitCode() == 0 && !referenceOutput.isEmpty();

    std::printf("cpu while every keypad answers: %.2f %% of one core (%d polls in %.1f s)\n",
                100.0 * busyCpu / busyWall, busyPolls, busyWall);
    std::printf("cpu while polling a silent bus: %.2f %% of one core (%d polls in %.1f s)\n",
                100.0 * cpu / wall, polls, wall);
    std::printf("answer-to-next-frame latency: median %.2f ms, p99 %.2f ms (%zu answers)\n",
                percentile(latencies, 0.5), percentile(latencies, 0.99), latencies.size());
    if (!ticketKeypads.empty() && !counterKeypads.empty())
        std::printf("  after FF/AA answers (next poll at once): median %.2f ms, p99 %.2f ms;"
                    " after counter answers (0.1 s pacing first): median %.2f ms\n",
                    percentile(ticketKeypads, 0.5), percentile(ticketKeypads, 0.99),
                    percentile(counterKeypads, 0.5));
    if (!referenceRan) {
        std::fflush(stdout);
        std::fprintf(stderr, "quintaro-bench-poll: the reference loops did not run (%s); no comparison\n%s",
                     referenceEnded ? "they failed" : "no end after 90 s", referenceOutput.constData());
        return 1;
    }
    std::printf("the same polling pattern alone, every keypad answering:\n%s", referenceOutput.constData());
    return 0;
}
