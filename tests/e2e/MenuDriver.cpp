// Loaded into the real station (LD_PRELOAD) by an end-to-end test: once the
// file "drive-menus" appears in the program folder, it runs each guarded menu
// item of the main window in turn, answers the password prompt with an empty
// entry, closes every message box and every window that opens, and says on
// stderr what it saw ("menu driver: ..."), ending with "menu driver: done".

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {

const char* const Guarded[] = {"nSelectPort", "nSetPrimaryGroup", "nSetSecondGroup",
                               "nSetSound",   "nSetStair",        "nSetTitle"};
constexpr int GuardedCount = int(sizeof Guarded / sizeof *Guarded);

void say(const QString& line) {
    std::fprintf(stderr, "menu driver: %s\n", qPrintable(line));
    std::fflush(stderr);
}

QAction* mainWindowAction(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* action = w->findChild<QAction*>(QLatin1String(name))) return action;
    return nullptr;
}

struct Driver {
    int next = 0;         // the guarded item to run next
    bool running = false; // its menu action was triggered
    bool seen = false;    // its prompt has shown
    bool entered = false; // the prompt got its entry
    bool finished = false;

    void tick() {
        if (finished || !QFile::exists(QStringLiteral("drive-menus"))) return;
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            say(QStringLiteral("box: ") + box->text());
            box->done(QMessageBox::Ok);
            return;
        }
        if (modal && modal->inherits("station::frmPassWord")) {
            seen = true;
            auto* entry = modal->findChild<QLineEdit*>(QStringLiteral("txtPassword"));
            auto* ok = modal->findChild<QPushButton*>(QStringLiteral("cmdOK"));
            if (!entry || !ok) {
                say(QStringLiteral("the prompt has no txtPassword or cmdOK"));
                static_cast<QDialog*>(modal)->reject();
            } else if (!entered) {
                entered = true;
                entry->clear();
                say(QStringLiteral("prompt: OK with an empty entry"));
                QMetaObject::invokeMethod(ok, "click", Qt::QueuedConnection);
            } else if (ok->isEnabled()) {
                say(QStringLiteral("prompt: closed"));
                static_cast<QDialog*>(modal)->reject();
            }
            return;
        }
        if (modal) {
            say(QStringLiteral("opened: ") + QLatin1String(modal->metaObject()->className()));
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            return;
        }
        if (running && !seen) return;
        if (running) {
            running = false;
            ++next;
        }
        if (next == GuardedCount) {
            finished = true;
            say(QStringLiteral("done"));
            return;
        }
        QAction* action = mainWindowAction(Guarded[next]);
        if (!action) return; // the main window is not there yet
        say(QStringLiteral("menu: ") + QLatin1String(Guarded[next]));
        running = true;
        seen = false;
        entered = false;
        QMetaObject::invokeMethod(action, "trigger", Qt::QueuedConnection);
    }
};

void startDriver() {
    // Started from the application's first events, once it is whole and events run.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            auto* timer = new QTimer(QCoreApplication::instance());
            auto* driver = new Driver;
            QObject::connect(timer, &QTimer::timeout, [driver] { driver->tick(); });
            QObject::connect(timer, &QObject::destroyed, [driver] { delete driver; });
            timer->start(50);
        },
        Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)
