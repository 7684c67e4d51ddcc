// quintaro-simbus: the simulated controller bus on a pseudo-terminal, for
// running the station without hardware.
//   quintaro-simbus --link PATH [--demo] [--silent 3,4] [--log]

#include "BusDemo.h"
#include "FrameParser.h"
#include "PtyBus.h"
#include "SimBus.h"

#include "platform/ShutdownSignals.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

// Parses a comma-separated list of hex bytes: "3,4" gives 0x03 and 0x04, and "a, 1F" gives 0x0A
// and 0x1F after trimming. Empty parts are skipped, so an empty list is accepted. A part that is
// not hex, or is above 0xFF, fails the whole list and returns an empty result.
QList<quint8> parseAddresses(const QString& list, bool* ok) {
    QList<quint8> out;
    *ok = true;
    for (const QString& part : list.split(u',', Qt::SkipEmptyParts)) {
        bool good = false;
        const uint v = part.trimmed().toUInt(&good, 16);
        if (!good || v > 0xFF) {
            *ok = false;
            return {};
        }
        out.append(quint8(v));
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quintaro-simbus"));

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("The simulated controller bus on a pseudo-terminal."));
    cli.addHelpOption();
    const QCommandLineOption linkOpt(
        QStringLiteral("link"), QStringLiteral("Symlink to the pseudo-terminal."), QStringLiteral("PATH"));
    const QCommandLineOption demoOpt(QStringLiteral("demo"), QStringLiteral("Press keys now and then."));
    const QCommandLineOption silentOpt(QStringLiteral("silent"),
                                       QStringLiteral("Devices that never answer (hex addresses, e.g. 3,4)."),
                                       QStringLiteral("LIST"));
    const QCommandLineOption logOpt(
        QStringLiteral("log"),
        QStringLiteral("Print every frame received but the polls and the printer boards' chunks."));
    cli.addOptions({linkOpt, demoOpt, silentOpt, logOpt});
    cli.process(app);

    // Exit code 2 marks a command-line error; 1 marks a failure to set up the pseudo-terminal or
    // its link.
    if (!cli.isSet(linkOpt)) {
        std::fprintf(stderr, "quintaro-simbus: --link PATH is required\n");
        return 2;
    }

    sim::SimBus bus;
    if (cli.isSet(silentOpt)) {
        bool ok = false;
        const QList<quint8> silent = parseAddresses(cli.value(silentOpt), &ok);
        if (!ok) {
            std::fprintf(stderr, "quintaro-simbus: --silent takes hex addresses separated by commas\n");
            return 2;
        }
        for (quint8 a : silent)
            bus.setSilent(a, true);
    }

    sim::PtyBus pty(bus);
    if (!pty.open()) {
        std::fprintf(stderr, "quintaro-simbus: no pseudo-terminal: %s\n", qPrintable(pty.errorString()));
        return 1;
    }
    // The link gives the station a fixed path to map its COM port to, while the pseudo-terminal's
    // own path is whatever the system assigns.
    if (!pty.createLink(cli.value(linkOpt))) {
        std::fprintf(stderr, "quintaro-simbus: cannot create the link %s\n", qPrintable(cli.value(linkOpt)));
        return 1;
    }
    std::printf("simulated bus on %s (link %s)\n", qPrintable(pty.slavePath()), qPrintable(pty.linkPath()));
    // stdout is fully buffered when it is a pipe, so every printed line is flushed for a reader
    // waiting on it.
    std::fflush(stdout);

    // Every logged time is printed in seconds since this moment.
    const double t0 = sim::SimBus::steadySeconds();
    if (cli.isSet(logOpt)) {
        // The polls and the chunks of a ticket would bury the day's events; a
        // printed ticket is shown whole below.
        QObject::connect(&bus, &sim::SimBus::frameReceived, &app, [t0](const sim::SimFrame& f) {
            if (f.isPoll()) return;
            // F2 commands to printer boards FE and FD carry ticket chunks; the whole ticket is
            // shown through ticketPrinted instead.
            if (f.kind == sim::SimFrame::Kind::Cmd && f.code == "F2" &&
                (f.addrValue() == sim::SimBus::PrinterFE || f.addrValue() == sim::SimBus::PrinterFD))
                return;
            std::printf("%9.3f  %s\n", f.startTime - t0, qPrintable(f.describe()));
            std::fflush(stdout);
        });
        // What the keypads report (idle acknowledgements left out).
        QObject::connect(&bus, &sim::SimBus::answerDelivered, &app, [t0](const sim::SimAnswer& a) {
            // An idle acknowledgement is a 17-byte frame with XC at positions 3 and 4, right after
            // STX and the two address characters.
            if (a.bytes.size() == 17 && a.bytes.mid(3, 2) == "XC") return;
            // Each answer gets a fresh parser, so its bytes are parsed on their own. An answer
            // that parses as exactly one frame is described like a received frame, relabelled as
            // an answer. Anything else is shown by its length.
            sim::FrameParser p;
            const QList<sim::SimFrame> fs = p.feed(a.bytes, a.deliveredTime);
            const QString what = fs.size() == 1 ? fs[0].describe().replace(QStringLiteral("cmd   to"),
                                                                           QStringLiteral("answer from"))
                                                : QStringLiteral("raw answer, %1 bytes").arg(a.bytes.size());
            std::printf("%9.3f      %s\n", a.deliveredTime - t0, qPrintable(what));
            std::fflush(stdout);
        });
    }
    // What the printer boards print, as readable text.
    QObject::connect(&bus, &sim::SimBus::ticketPrinted, &app, [t0](const sim::PrintJob& job) {
        // The board number is printed in hex (0xFE as FE), and each line of the ticket is indented
        // below it.
        std::printf("%9.3f  printer %02X printed:\n", job.time - t0, job.board);
        for (const QString& line : job.text.split(u'\n'))
            std::printf("             %s\n", line.toUtf8().constData());
        std::fflush(stdout);
    });
    // The demo has app as its parent, which deletes it; only its construction matters here.
    sim::BusDemo* demo = cli.isSet(demoOpt) ? new sim::BusDemo(bus, 3000, &app) : nullptr;
    Q_UNUSED(demo);

    // A shutdown signal quits the event loop, so exec() returns and main's local objects are
    // destroyed in order.
    platform::installShutdownSignals([] { QCoreApplication::quit(); });
    return app.exec();
}
