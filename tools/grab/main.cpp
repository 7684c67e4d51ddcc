// quintaro-grab <outdir>: draws every window of the station, loaded as the
// station loads it and then given a few sample values, and saves each as a
// PNG file, so the layouts can be looked at without a display. The windows
// load (and may save) their files in a temporary program folder, never in the
// folder the grabber is started in.

#include "link/Comm.h"
#include "queue/DayFile.h"
#include "queue/ui/CounterListBox.h"
#include "queue/ui/frmGroups.h"
#include "queue/ui/frmReset.h"
#include "queue/ui/frmStair.h"
#include "queue/ui/frmTable.h"
#include "queue/ui/frmTime.h"
#include "station/ui/Lamp.h"
#include "station/ui/frmCHPW.h"
#include "station/ui/frmMain.h"
#include "station/ui/frmMsg.h"
#include "station/ui/frmOptions.h"
#include "station/ui/frmPassWord.h"
#include "station/ui/frmSplash.h"
#include "tickets/ui/frmPrintP.h"
#include "tickets/ui/frmTitle.h"
#include "tickets/ui/frmViewMonth.h"
#include "tickets/ui/frmViewNum.h"
#include "voice/ui/frmSound.h"

#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTextStream>

namespace {

// Fills the main window with sample values after showLoadState has put it in the state the
// station's own load leaves it in. Only counters 1 to 4 are touched.
void fillSample(station::frmMain& w) {
    w.showLoadState(); // as the station's load leaves it
    // Entry 0 is padding so that done[n] lines up with the 1-based counter number; for example,
    // counter 2 shows "12" and counter 4 shows "23".
    const int done[] = {0, 12, 7, 0, 23};
    for (int n = 1; n <= 4; ++n) {
        // Every counter except 3 is lit, so both lamp states appear in the same picture.
        w.Check1(n)->setLit(n != 3);
        w.lblDone(n)->setText(QString::number(done[n]));
    }
    w.lblRemain(1)->setText(QStringLiteral("PHÍM 1 : 3"));
    w.lblRemain(2)->setText(QStringLiteral("PHÍM 2 : 0"));
    w.chkLock(2)->setChecked(true);
    w.chkMain(0)->setLit(true);
    w.lblSum()->setText(QStringLiteral("42"));
    w.setWindowTitle(QStringLiteral("Quintaro- Connected to COM2"));
}

// Shows the widget, grabs it and writes it under dir. On success it prints the path to stdout; on
// failure it prints the path to stderr and returns false. Callers gather the results with &= so
// one failure does not stop the later grabs.
bool save(QWidget& w, const QDir& dir, const QString& name) {
    w.show();
    // Lets the queued show and layout events run, so the grab sees the window as it would first
    // appear.
    QApplication::processEvents();
    const QString path = dir.filePath(name);
    // QPixmap::save picks the image format from the file suffix, which is why every name ends in
    // .png.
    if (!w.grab().save(path)) {
        QTextStream(stderr) << "cannot write " << path << '\n';
        return false;
    }
    QTextStream(stdout) << path << '\n';
    return true;
}

// The statistics views over a program folder with a few day files of today's
// year, and the served-number list over sample queues.
bool grabStatistics(const QDir& dir) {
    // Uses a second temporary folder nested inside the caller's temporary folder. The old current
    // folder is restored before `program` is destroyed, so the folder is never deleted while it is
    // still current.
    QTemporaryDir program;
    const QString oldCwd = QDir::currentPath();
    if (!program.isValid() || !QDir::setCurrent(program.path())) return false;
    queue::Queues q;
    q.InitDefault();
    // Tickets per counter, with entry 0 unused. Counter 3 gets none, so an empty queue is drawn as
    // well.
    const int taken[] = {0, 23, 17, 0, 9};
    // Numbers run on across counters: counter 1 gets 0001–0023, counter 2 gets 0024–0040, and
    // counter 4 gets 0041–0049.
    int number = 1;
    for (int c = 1; c <= 4; ++c)
        for (int i = 0; i < taken[c]; ++i) {
            // Only the last ticket of each counter is StatusCalled; the ones before it are
            // StatusDone. The returned slot indexes Time and Dur for that ticket.
            const int slot =
                q.CounterQueue[c].append(QByteArray::number(number++).rightJustified(4, '0'),
                                         i + 1 < taken[c] ? queue::StatusDone : queue::StatusCalled);
            // The time is 08:00 plus seven minutes per ticket plus one minute per counter,
            // followed by four spaces and today's date. For example, c=2, i=1 gives 420+120 s,
            // which is 08:09:00.
            q.CounterQueue[c].Time[slot] =
                QTime(8, 0).addSecs(i * 420 + c * 60).toString("hh:mm:ss").toLatin1() + "    " +
                QDate::currentDate().toString("dd/MM/yy").toLatin1();
            // The % binds before the +, so this is 95 + (i*13 % 300). For example, i=5 gives 160,
            // written as "0160".
            q.CounterQueue[c].Dur[slot] = QByteArray::number(95 + i * 13 % 300).rightJustified(4, '0');
        }
    const QDate today = QDate::currentDate();
    // Writes the same queues for today, yesterday and 40 days back. A 40-day step is longer than
    // any month, so the third file always falls in an earlier month.
    for (int back : {0, 1, 40})
        queue::saveDayFile(queue::dayFilePath(today.addDays(-back)), q, today.addDays(-back),
                           queue::LockLine{});

    bool ok = true;
    {
        // The brace scope destroys these windows before the current folder is restored, so
        // anything they touch on destruction still resolves against the temporary folder.
        tickets::frmPrintP day;
        ok &= save(day, dir, QStringLiteral("frmPrintP.png"));
        tickets::frmViewMonth month;
        ok &= save(month, dir, QStringLiteral("frmViewMonth.png"));
        // The pointer is static and q is local, so it is cleared again once the served-number
        // window has been grabbed.
        tickets::frmViewNum::setQueues(&q);
        tickets::frmViewNum served;
        served.txtPrint()->setText(QStringLiteral("17:30"));
        ok &= save(served, dir, QStringLiteral("frmViewNum.png"));
        tickets::frmViewNum::setQueues(nullptr);
    }
    QDir::setCurrent(oldCwd);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    // Defaults to the offscreen platform unless the caller chose one, so the tool runs without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Draws every window of the station offscreen, loaded as the station loads it and "
                       "given sample values, and saves each as <outdir>/<window>.png."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("outdir"), QStringLiteral("Folder for the PNG files."));
    // parse is used instead of process so that the tool controls its exit codes: 2 for usage
    // errors, 1 for file errors, and 0 after printing help.
    if (!parser.parse(QApplication::arguments())) {
        QTextStream(stderr) << parser.errorText() << "\n\n" << parser.helpText();
        return 2;
    }
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        QTextStream(stdout) << parser.helpText();
        return 0;
    }
    if (parser.positionalArguments().size() != 1) {
        QTextStream(stderr) << parser.helpText();
        return 2;
    }
    // Made absolute before the current folder changes below; otherwise a relative outdir would
    // resolve inside the temporary folder.
    QDir dir(QFileInfo(parser.positionalArguments().constFirst()).absoluteFilePath());
    // mkpath also creates missing parents, and it succeeds when the folder already exists.
    if (!dir.mkpath(QStringLiteral("."))) {
        QTextStream(stderr) << "cannot create " << dir.path() << '\n';
        return 1;
    }
    // The windows' files are read from (and written to) a program folder of their own.
    QTemporaryDir program;
    if (!program.isValid() || !QDir::setCurrent(program.path())) {
        QTextStream(stderr) << "cannot make a temporary program folder\n";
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
    // Sample text for the first maintenance field.
    main.Text1()->setText(QStringLiteral("\x02"
                                         "FFEE001001000"
                                         "5A"
                                         "\x03"));
    ok &= save(main, dir, QStringLiteral("frmMain-maintenance.png"));

    // The reset callback is ignored here. The timer is stopped so the picture does not depend on
    // timing, and three ticks are then driven by hand.
    queue::frmReset* reset = queue::frmReset::showReset([](int) {});
    reset->tmrReset().stop();
    for (int tick = 0; tick < 3; ++tick)
        reset->tmrReset_Timer();
    ok &= save(*reset, dir, QStringLiteral("frmReset.png"));
    // Closed through its own exit handler before the next window is drawn.
    reset->cmdExit_Click();

    {
        // Working hours with a lunch break and two timed sounds.
        queue::frmTime& times = platform::LazyWindow<queue::frmTime>::get();
        queue::TimeFileData v;
        // Entries of v that are not set keep the defaults that TimeFileData gives them.
        v[0] = QStringLiteral("12:00");
        v[1] = QStringLiteral("13:00");
        v[2] = QStringLiteral("07:30");
        v[4] = QStringLiteral("17:00");
        v[10] = QStringLiteral("/home/quintaro/sounds/open.wav");
        times.setValues(v);
        ok &= save(times, dir, QStringLiteral("frmTime.png"));
        platform::LazyWindow<queue::frmTime>::discard();
    }

    bus::Comm comm;
    ok &= save(station::frmOptions::open(comm, [] {}), dir, QStringLiteral("frmOptions.png"));
    platform::LazyWindow<station::frmOptions>::discard();

    // The group and floor windows with the demo branch's settings.
    queue::frmGroups& groups = platform::LazyWindow<queue::frmGroups>::get();
    queue::GroupsValues gv;
    gv.cboTables[0] = {"01", "02"};
    gv.cboTables[1] = {"03", "04"};
    gv.cboDirect[0] = {"01", "02"};
    gv.cboDR[2] = {"01", "02"};
    gv.cboDR[3] = {"03", "04"};
    gv.txtNumInDirect[0] = "1";
    gv.txtTable[0] = "1";
    gv.chkDirect = true;
    // Two flags, with only the first one set.
    gv.optLenNum = {true, false};
    groups.setValues(gv);
    ok &= save(groups, dir, QStringLiteral("frmGroups.png"));
    platform::LazyWindow<queue::frmGroups>::discard();
    queue::frmTable& table = platform::LazyWindow<queue::frmTable>::get();
    queue::SecondGroupsValues sv;
    sv.cboTables[0] = {"03"};
    sv.cboTables[1] = {"01"};
    table.setValues(sv);
    ok &= save(table, dir, QStringLiteral("frmTable.png"));
    platform::LazyWindow<queue::frmTable>::discard();
    queue::frmStair& stair = platform::LazyWindow<queue::frmStair>::get();
    for (int c = 1; c <= 4; ++c)
        stair.txtStair(c)->setText(QString::number((c + 1) / 2));
    ok &= save(stair, dir, QStringLiteral("frmStair.png"));
    platform::LazyWindow<queue::frmStair>::discard();
    voice::frmSound& sound = platform::LazyWindow<voice::frmSound>::get();
    sound.lstFilename()->addItems({QStringLiteral("/opt/quintaro/sounds/chime.wav"),
                                   QStringLiteral("/opt/quintaro/sounds/vi_0.wav"),
                                   QStringLiteral("/opt/quintaro/sounds/vi_1.wav")});
    // Ten entries, vi_0 to vi_9; row 2 (vi_2) is selected below.
    for (int i = 0; i < 10; ++i)
        sound.lstSpeaKer(0)->addItem(QStringLiteral("/opt/quintaro/sounds/vi_%1.wav").arg(i));
    sound.lstSpeaKer(0)->setCurrentRow(2);
    // Only the first speaker list is left visible.
    sound.lstSpeaKer(1)->hide();
    sound.lstSpeaKer(2)->hide();
    // QSlider clamps the value to its range, so this sets the slider at or near its top.
    sound.HSVolume()->setValue(1000);
    sound.chkLanguage(0)->setChecked(true);
    sound.chkLanguage(1)->setChecked(true);
    ok &= save(sound, dir, QStringLiteral("frmSound.png"));
    platform::LazyWindow<voice::frmSound>::discard();
    // Returns with the current folder set back to this function's temporary folder, so the windows
    // after it read from the same place as those before.
    ok &= grabStatistics(dir);
    // The ticket titles, with Vietnamese lines.
    tickets::frmTitle& title = platform::LazyWindow<tickets::frmTitle>::get();
    title.txtTitle(0)->setText(QStringLiteral("Ngân hàng Thương mại Cổ phần"));
    title.txtTitle(1)->setText(QStringLiteral("Chi nhánh Sài Gòn"));
    title.txtTitle(2)->setText(QStringLiteral("Cảm ơn quý khách"));
    title.txtTitle(3)->setText(QStringLiteral("Hẹn gặp lại"));
    title.chkPrint()->setChecked(true);
    ok &= save(title, dir, QStringLiteral("frmTitle.png"));
    platform::LazyWindow<tickets::frmTitle>::discard();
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
    // msgState is declared first, so it outlives the editor, which is deleted by hand after its
    // grab.
    station::frmMsg* msg = station::frmMsg::open(msgState);
    msg->setRuns(0, {{QStringLiteral("XIN KÍNH CHÀO QUÝ KHÁCH"), station::frmMsg::Red}});
    msg->setRuns(1, {{QStringLiteral("MỜI QUÝ KHÁCH "), station::frmMsg::Green},
                     {QStringLiteral("LẤY SỐ"), station::frmMsg::Yellow}});
    msg->setRuns(2, {{QStringLiteral("HẾT GIỜ GIAO DỊCH\nHẸN GẶP LẠI"), station::frmMsg::Yellow}});
    ok &= save(*msg, dir, QStringLiteral("frmMsg.png"));
    delete msg;
    // Exits with 1 if any window failed to save or the statistics folder could not be set up.
    return ok ? 0 : 1;
}
