/*
 * Splits the raw argv into Qt's own options and the station's, so that answer() can settle help,
 * version, wrong arguments and a missing display before QApplication exists. The constructor
 * matches each dash word against the Qt option table and rebuilds the Qt options as "-name" plus
 * an optional value for qtArgc()/qtArgv(); every other word goes to own_ for QCommandLineParser.
 * answer() reads what the constructor stored, and it refuses with status 2, answers help or
 * version with status 0, or returns nullopt to let the station run. Before that last case,
 * noDisplay() probes X through xcb and Wayland through its socket.
 */
#include "app/CommandLine.h"

#include "platform/SettingsStore.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#ifndef QUINTARO_VERSION
#error "QUINTARO_VERSION is set by the build"
#endif

namespace app {

namespace {

// Qt's own options, handed to QApplication in the form it reads (CommandLine);
// true for those that take a value.
struct QtOption {
    const char* name;
    bool takesValue;
};
// Names are kept without dashes and are compared with the argument after one or two dashes and any
// "=value" are stripped; a name found here is passed to Qt and never reaches QCommandLineParser.
constexpr QtOption qtOptions[] = {
    {"platform", true},        {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},        {"qwindowtitle", true},  {"session", true},
    {"display", true},         {"geometry", true},           {"style", true},         {"stylesheet", true},
    {"reverse", false},        {"widgetcount", false},       {"nograb", false},       {"dograb", false},
    {"sync", false},
};

// %1 is the program's file name and %2 the path the settings store reports, so the text shows the
// real settings file of this user.
QString usage(const QString& program) {
    const QString settings = platform::settingsFilePath();
    return QStringLiteral("Usage: %1 [options]\n"
                          "\n"
                          "Quintaro, the operator station of a customer queue in a bank branch: it polls\n"
                          "the ticket and counter keypads on the controller bus through a serial port,\n"
                          "issues and calls the numbers, shows them on the display boards and announces\n"
                          "them by voice.\n"
                          "\n"
                          "Program folder: the working folder the station is started in. The day files\n"
                          "and the settings files (groups.txt, sound.txt, title.txt, time.tmr, ...) are\n"
                          "kept there, and the board character table VNICode.mdx, title.jpg and ringin.wav\n"
                          "are read from there, so start the station in its program folder.\n"
                          "\n"
                          "Settings store: $XDG_CONFIG_HOME/NORVELT/NORVELT.conf\n"
                          "(here: %2): the port and speed\n"
                          "(section STARTUP), the password, and the device of each port (section Ports,\n"
                          "for example COM2=/dev/ttyUSB0; without an entry COM n is /dev/ttyS<n-1>).\n"
                          "\n"
                          "Logging: the station logs to standard error, in categories named\n"
                          "quintaro.<layer>.<topic>. QT_LOGGING_RULES turns them up or down, e.g.\n"
                          "  QT_LOGGING_RULES=\"quintaro.*.info=false\"        warnings only\n"
                          "  QT_LOGGING_RULES=\"quintaro.voice.*.debug=true\"  the voice in detail\n"
                          "\n"
                          "Options:\n"
                          "  -h, --help  Shows this text and ends.\n"
                          "  --version   Shows the version and ends.\n"
                          "\n"
                          "Qt's own options (-platform offscreen, -style ...) are passed on to Qt.\n"
                          "The station's windows need a display (DISPLAY or WAYLAND_DISPLAY);\n"
                          "-platform offscreen runs it without one.\n")
        .arg(program, settings);
}

// The temporary stream flushes when it is destroyed at the end of the statement, so the text is
// written before the caller returns its status.
void print(FILE* stream, const QString& text) {
    QTextStream(stream) << text;
}

// Whether an X server answers at `display` (a DISPLAY value): the connection
// Qt's xcb plugin makes, authorisation included, opened and closed again.
bool xDisplayReachable(const QByteArray& display) {
    // The connection is disconnected whether or not it failed, so the probe leaves nothing open
    // behind it.
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const bool reached = connection && xcb_connection_has_error(connection) == 0;
    if (connection) xcb_disconnect(connection);
    return reached;
}

// Whether a Wayland compositor listens at `display` (a WAYLAND_DISPLAY value):
// its socket, a path of its own or a name in XDG_RUNTIME_DIR, takes a connection.
bool waylandDisplayReachable(const QByteArray& display) {
    // A relative name is looked for in XDG_RUNTIME_DIR: "wayland-0" with runtime "/run/user/1000"
    // becomes "/run/user/1000/wayland-0"; without that variable there is no path, so the display
    // counts as unreachable.
    QByteArray path = display;
    if (!path.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty()) return false;
        path = runtime + '/' + display;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zero-initialised, so a path shorter than sun_path keeps its terminating zero;
    // a path of exactly that size would have none and is refused.
    if (size_t(path.size()) >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // The probe only counts as reached if connect succeeds, and the socket is closed either way.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool reached = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return reached;
}

} // namespace

CommandLine::CommandLine(int argc, char** argv) {
    // The program name in every message is argv[0] without its folder, or a fixed default name
    // when argv is missing or empty.
    program_ = argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() : QString();
    if (program_.isEmpty()) program_ = QStringLiteral("quintaro");
    // QCommandLineParser::parse treats the first element as the program name, so own_ starts with
    // it.
    own_ << (argc > 0 ? QString::fromLocal8Bit(argv[0]) : program_);
    // QApplication likewise expects argv[0] first, so the Qt list starts with the program too.
    qtArguments_ << QByteArray(argc > 0 ? argv[0] : "quintaro");
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        // The words after "--" become positional arguments for the parser, so answer() refuses
        // them.
        if (a == "--") { // everything after it is no option
            for (; i < argc; ++i)
                own_ << QString::fromLocal8Bit(argv[i]);
            break;
        }
        // A plain word or a lone "-" is no option; it goes to the parser, which reports it as
        // positional.
        if (!a.startsWith('-') || a == "-") {
            own_ << QString::fromLocal8Bit(a);
            continue;
        }
        // Qt takes "-name" and "--name"; its value follows as the next argument.
        QByteArray name = a.mid(a.startsWith("--") ? 2 : 1);
        std::optional<QByteArray> value;
        // "-platform=" keeps an empty value that is still present, so the value is not taken from
        // the next argument.
        if (const qsizetype eq = name.indexOf('='); eq >= 0) {
            value = name.mid(eq + 1);
            name.truncate(eq);
        }
        const QtOption* qt = nullptr;
        for (const QtOption& o : qtOptions)
            if (name == o.name) qt = &o;
        // The station's own options (-h, --help, --version) and unknown ones pass on unchanged.
        if (!qt) {
            own_ << QString::fromLocal8Bit(a);
            continue;
        }
        // The argument is dropped and parsing goes on; a later error overwrites this one, so only
        // the last is reported.
        if (!qt->takesValue && value) {
            qtError_ = QStringLiteral("Qt's option '%1' takes no value.").arg(QString::fromLatin1(name));
            continue;
        }
        if (qt->takesValue && !value) {
            if (i + 1 == argc) {
                qtError_ = QStringLiteral("Qt's option '%1' needs a value.").arg(QString::fromLatin1(name));
                continue;
            }
            // The next argument is taken as the value even if it starts with a dash: "-style -h"
            // gives the style "-h".
            value = QByteArray(argv[++i]);
        }
        // "--platform=offscreen" becomes "-platform" "offscreen", the form QApplication reads.
        qtArguments_ << '-' + name;
        if (value) qtArguments_ << *value;
        // When an option is given twice, the later value wins, here and in the list handed to Qt.
        if (name == "platform") platform_ = value;
        if (name == "display") display_ = value;
    }
    // The pointers point into qtArguments_, which is not changed after this loop, so they stay
    // valid as long as the object lives.
    for (QByteArray& a : qtArguments_)
        qtArgv_.push_back(a.data());
    // The count leaves out the null pointer that ends the array, as argv does.
    qtArgc_ = int(qtArgv_.size());
    qtArgv_.push_back(nullptr);
}

std::optional<int> CommandLine::answer() const {
    const auto refuse = [this](const QString& error) {
        print(stderr, QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(program_, error));
        return 2;
    };
    // A bad Qt option is reported before anything the parser finds, and with the same status 2.
    if (!qtError_.isEmpty()) return refuse(qtError_);
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows the usage and ends."));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Shows the version and ends."));
    parser.addOption(help);
    parser.addOption(version);
    if (!parser.parse(own_)) return refuse(parser.errorText());
    // The station takes no arguments: a word meant for it would be ignored unseen.
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first()));
    // Help is checked before version, so giving both prints only the usage.
    if (parser.isSet(help)) {
        print(stdout, usage(program_));
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("%1 %2\n").arg(program_, QStringLiteral(QUINTARO_VERSION)));
        return 0;
    }
    // Without a display Qt ends the program on a fatal error (SIGABRT), which
    // a service manager counts as a crash; say why and end as for a wrong start.
    if (const QString why = noDisplay(); !why.isEmpty()) {
        print(stderr, QStringLiteral("%1: %2\n").arg(program_, why));
        return 2;
    }
    return std::nullopt;
}

QString CommandLine::noDisplay() const {
    // A platform named by the user is Qt's to start (offscreen needs no display).
    if (platform_ || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return QString();
    // A -display value given to Qt takes the place of DISPLAY.
    const QByteArray x = display_ ? *display_ : qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    // One reachable display of either kind is enough; X is probed first.
    if (!x.isEmpty() && xDisplayReachable(x)) return QString();
    if (!wayland.isEmpty() && waylandDisplayReachable(wayland)) return QString();
    // An unset DISPLAY gives "DISPLAY is not set"; a WAYLAND_DISPLAY of "wayland-0" that refuses
    // the connection gives: the Wayland display "wayland-0" (WAYLAND_DISPLAY) cannot be reached.
    const auto looked = [](const char* variable, const QByteArray& value, const char* kind) {
        return value.isEmpty()
                   ? QStringLiteral("%1 is not set").arg(QLatin1String(variable))
                   : QStringLiteral("the %1 display \"%2\" (%3) cannot be reached")
                         .arg(QLatin1String(kind), QString::fromLocal8Bit(value), QLatin1String(variable));
    };
    // The X part is named "-display" when that option supplied the value, so the message points at
    // what the user typed.
    return QStringLiteral("no display to show the station on: %1, %2, and neither QT_QPA_PLATFORM nor "
                          "-platform names a platform; \"-platform offscreen\" runs the station without a "
                          "display.")
        .arg(looked(display_ ? "-display" : "DISPLAY", x, "X"),
             looked("WAYLAND_DISPLAY", wayland, "Wayland"));
}

} // namespace app
