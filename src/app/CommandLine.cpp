#include "app/CommandLine.h"

#include "platform/SettingsStore.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

#ifndef QUINTARO_VERSION
#error "QUINTARO_VERSION is set by the build"
#endif

namespace app {

namespace {

// Qt's own options, which QApplication takes out of the command line itself;
// true for those that take a value.
struct QtOption {
    const char* name;
    bool takesValue;
};
constexpr QtOption qtOptions[] = {
    {"platform", true},        {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},        {"qwindowtitle", true},  {"session", true},
    {"display", true},         {"geometry", true},           {"style", true},         {"stylesheet", true},
    {"reverse", false},        {"widgetcount", false},       {"nograb", false},       {"dograb", false},
    {"sync", false},
};

// The arguments without Qt's own options (and their values).
QStringList withoutQtOptions(const QStringList& arguments) {
    QStringList rest;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (i == 0 || !a.startsWith(QLatin1Char('-'))) {
            rest << a;
            continue;
        }
        if (a == QLatin1String("--")) { // everything after it is no option
            rest << arguments.mid(i);
            break;
        }
        QString name = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1);
        const qsizetype eq = name.indexOf(QLatin1Char('='));
        if (eq >= 0) name.truncate(eq);
        const QtOption* qt = nullptr;
        for (const QtOption& o : qtOptions)
            if (name == QLatin1String(o.name)) qt = &o;
        if (!qt) {
            rest << a;
            continue;
        }
        if (qt->takesValue && eq < 0) ++i; // its value follows
    }
    return rest;
}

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
                          "Qt's own options (-platform offscreen, -style ...) are passed on to Qt.\n")
        .arg(program, settings);
}

void print(FILE* stream, const QString& text) {
    QTextStream(stream) << text;
}

} // namespace

QStringList commandLineArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

std::optional<int> answerCommandLine(const QStringList& arguments) {
    const QString program =
        arguments.isEmpty() ? QStringLiteral("quintaro") : QFileInfo(arguments.first()).fileName();
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows the usage and ends."));
    const QCommandLineOption version(QStringLiteral("version"),
                                     QStringLiteral("Shows the version and ends."));
    parser.addOption(help);
    parser.addOption(version);
    if (!parser.parse(withoutQtOptions(arguments))) {
        print(stderr, QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n")
                          .arg(program, parser.errorText()));
        return 2;
    }
    if (parser.isSet(help)) {
        print(stdout, usage(program));
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("%1 %2\n").arg(program, QStringLiteral(QUINTARO_VERSION)));
        return 0;
    }
    return std::nullopt;
}

} // namespace app
