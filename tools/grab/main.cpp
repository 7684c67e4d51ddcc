// Draws the main window, its dialogs and the message editor with
// a few sample values and saves each as a PNG file, so the layouts can be
// looked at without a display.

#include "link/Comm.h"
#include "queue/ui/frmReset.h"
#include "station/frmMain.h"
#include "station/frmOptions.h"
#include "station/ui/frmCHPW.h"
#include "station/ui/frmMsg.h"
#include "station/ui/frmPassWord.h"
#include "station/ui/frmSplash.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTextEdit>
#include <QTextStream>

namespace {

void fillSample(station::frmMain& w) {
    const int done[] = {0, 12, 7, 0, 23};
    for (int n = 1; n <= 4; ++n) {
        w.Check1(n)->setChecked(n != 3);
        w.lblDone(n)->setText(QString::number(done[n]));
    }
    w.lblRemain(1)->setText(QStringLiteral("PHÍM 1 : 3"));
    w.lblRemain(2)->setText(QStringLiteral("PHÍM 2 : 0"));
    w.chkLock(2)->setChecked(true);
    w.chkMain(0)->setChecked(true);
    w.lblSum()->setText(QStringLiteral("42"));
    w.setWindowTitle(QStringLiteral("Quintaro- Connected to COM2"));
}

bool save(QWidget& w, const QDir& dir, const QString& name) {
    w.show();
    QApplication::processEvents();
    const QString path = dir.filePath(name);
    if (!w.grab().save(path)) {
        QTextStream(stderr) << "cannot write " << path << '\n';
        return false;
    }
    QTextStream(stdout) << path << '\n';
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: quintaro-grab <outdir>\n";
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral("."))) {
        QTextStream(stderr) << "cannot create " << dir.path() << '\n';
        return 1;
    }

    bool ok = true;
    station::frmMain main;
    fillSample(main);
    ok &= save(main, dir, QStringLiteral("frmMain.png"));
    // The same window with its maintenance panel shown.
    for (QWidget* c : std::initializer_list<QWidget*>{main.Text1(), main.Text3(), main.Text5(), main.Text7(),
                                                      main.cmdAskCPU(), main.Command1(), main.Command2(),
                                                      main.cmdPrint1(), main.cmdTestWZ()})
        c->show();
    main.Text1()->setText(QStringLiteral("\x02"
                                         "FFEE001001000"
                                         "5A"
                                         "\x03"));
    ok &= save(main, dir, QStringLiteral("frmMain-maintenance.png"));

    station::frmReset* reset = station::frmReset::showReset([](int) {});
    reset->tmrReset().stop();
    for (int tick = 0; tick < 3; ++tick)
        reset->tmrReset_Timer();
    ok &= save(*reset, dir, QStringLiteral("frmReset.png"));
    reset->cmdExit_Click();

    station::Comm comm;
    station::frmOptions options(comm, [] {});
    ok &= save(options, dir, QStringLiteral("frmOptions.png"));

    // Password prompt, change dialog, About box and the board message editor.
    station::frmPassWord prompt;
    prompt.txtPassword()->setText(QStringLiteral("secret"));
    ok &= save(prompt, dir, QStringLiteral("frmPassWord.png"));
    station::frmCHPW change;
    change.txtOld()->setText(QStringLiteral("old"));
    change.txtNew()->setText(QStringLiteral("new1"));
    ok &= save(change, dir, QStringLiteral("frmCHPW.png"));
    station::frmSplash about;
    ok &= save(about, dir, QStringLiteral("frmSplash.png"));
    station::frmMsgState msgState;
    station::frmMsg* msg = station::frmMsg::open(msgState);
    msg->setRuns(0, {{QStringLiteral("XIN KÍNH CHÀO QUÝ KHÁCH"), station::frmMsg::Red}});
    msg->setRuns(1, {{QStringLiteral("MỜI QUÝ KHÁCH "), station::frmMsg::Green},
                     {QStringLiteral("LẤY SỐ"), station::frmMsg::Yellow}});
    msg->setRuns(2, {{QStringLiteral("HẾT GIỜ GIAO DỊCH\nHẸN GẶP LẠI"), station::frmMsg::Yellow}});
    ok &= save(*msg, dir, QStringLiteral("frmMsg.png"));
    delete msg;
    return ok ? 0 : 1;
}
