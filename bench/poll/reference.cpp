// quintaro-bench-poll-reference <tty>: the polling pattern of the station with
// nothing else around it, twice: a plain poll() loop, then a Qt widgets
// program's event loop over QSerialPort. Each polls ticket keypads FF and AA
// and one counter keypad, waiting up to 0.3 s for every answer, then pauses
// 0.1 s, for 20 s; each prints the CPU it used. They tell how much of the
// station's polling CPU the machine and the toolkit cost by themselves.

#include <QApplication>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int RunMs = 20000;

const char* const kFrames[] = {"\2FFEE00FF01F00F7\3", "\2AAEE00FF01F0001\3", "\00201EE00000000065\3",
                               "\2FFEE00FF02F00F6\3", "\2AAEE00FF02F0000\3", "\00202EE00000000064\3"};

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void report(const char* what, double cpu, double wallMs, int answers) {
    std::printf("  %s: %.2f %% of one core (%d answers in %.1f s)\n", what, 100.0 * cpu / (wallMs / 1000.0),
                answers, wallMs / 1000.0);
    std::fflush(stdout);
}

bool plainLoop(const char* path) {
    const int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        std::fprintf(stderr, "quintaro-bench-poll-reference: cannot open %s: %s\n", path,
                     std::strerror(errno));
        return false;
    }
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = cpuSeconds();
    int answers = 0;
    char buf[256];
    for (int cycle = 0; wall.elapsed() < RunMs; ++cycle) {
        for (int j = 0; j < 3; ++j) {
            const char* f = kFrames[(cycle % 2) * 3 + j];
            if (::write(fd, f, std::strlen(f)) < 0) break;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 300) > 0 && ::read(fd, buf, sizeof buf) > 0) ++answers;
        }
        ::poll(nullptr, 0, 100);
    }
    report("plain poll() loop", cpuSeconds() - cpu0, double(wall.elapsed()), answers);
    ::close(fd);
    return answers > 0;
}

bool qtLoop(const QString& path) {
    QWidget window;
    window.resize(200, 100);
    window.show();
    QSerialPort port(path);
    port.setBaudRate(9600);
    if (!port.open(QIODevice::ReadWrite)) {
        std::fprintf(stderr, "quintaro-bench-poll-reference: cannot open %s: %s\n", qPrintable(path),
                     qPrintable(port.errorString()));
        return false;
    }
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    int answers = 0;
    auto waitFor = [&](int ms, bool answer) {
        wake.start(ms);
        while (wake.isActive()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            if (answer && port.bytesAvailable() > 0) {
                port.readAll();
                ++answers;
                break;
            }
        }
        wake.stop();
    };
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = cpuSeconds();
    for (int cycle = 0; wall.elapsed() < RunMs; ++cycle) {
        for (int j = 0; j < 3; ++j) {
            port.write(kFrames[(cycle % 2) * 3 + j]);
            waitFor(300, true);
        }
        waitFor(100, false);
    }
    report("Qt widgets event loop over QSerialPort", cpuSeconds() - cpu0, double(wall.elapsed()), answers);
    return answers > 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <tty>\n", argv[0]);
        return 2;
    }
    // A loop that cannot open the line or hears no answer measured nothing.
    if (!plainLoop(argv[1])) return 1;
    if (!qtLoop(QString::fromLocal8Bit(argv[1]))) return 1;
    return 0;
}
