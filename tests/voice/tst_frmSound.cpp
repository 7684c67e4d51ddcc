/*
 * Qt tests for the sound settings window frmSound. init builds a fresh environment and SoundMain
 * for each test and routes media-player creation to recorded fakes; the window then opens lazily
 * through Window::get(). Tests write or omit "sound.txt", drive the buttons and lists, close the
 * window, and then check three things: the bytes on disk, the message boxes shown and what the
 * fake players were given. cleanup tears these down in reverse order so that no test leaks a
 * window, dialog hook or factory into the next.
 */
#include "platform/ui/QtPlayers.h"
#include "voice/SoundMain.h"
#include "voice/ui/SoundWindowSteps.h"
#include "voice/ui/frmSound.h"

#include "support/FakePlayers.h"
#include "support/TestEnv.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using voice::frmSound;
using Window = platform::LazyWindow<frmSound>;

namespace {
// Fixture in CRLF lines, with quoted paths and -1 terminators. closingRewritesTheSameFile expects
// exactly these bytes back, so any change to the writer must keep this input byte-identical on a
// load and close round trip.
const QByteArray kFile =
    "1\r\n\"/s/ding.wav\"\r\n\"/s/so0.wav\"\r\n-1\r\n2\r\n\"/s/v0.wav\"\r\n\"/s/v1.wav\"\r\n"
    "\"/s/v2.wav\"\r\n-1\r\n0\r\n\"/s/c0.wav\"\r\n\"010\"\r\n\"1000\"\r\n\"0\"\r\n\"1\"\r\n\"1\"\r\n";
}

class TestFrmSound : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<voice::SoundMain> sm;
    // Non-owning pointers to every fake the factory made in this test, in creation order.
    // Ownership goes to whoever called the factory, so each pointer is valid only while that
    // player lives.
    QList<FakeMediaPlayer*> players;

    // Indexes from the end: with four players made, mpl(0) is players[2] and mpl(1) is players[3].
    // At least two players must exist, or the index goes negative.
    FakeMediaPlayer& mpl(int i) { return *players[players.size() - 2 + i]; } // 0 Mpl1, 1 Mpl2

private slots:
    void init() {
        env = std::make_unique<TestEnv>();
        sm = std::make_unique<voice::SoundMain>();
        voice::setSoundMain(sm.get());
        players.clear();
        // Each fake is recorded before ownership is handed out, so a test can later inspect what
        // it was told to play.
        platform::setMediaPlayerFactory([this] {
            auto p = std::make_unique<FakeMediaPlayer>();
            players << p.get();
            return p;
        });
    }
    // The window goes first so it stops using the dialog hook, factory and SoundMain before they
    // are cleared. SoundMain is unregistered before it is destroyed.
    void cleanup() {
        Window::discard();
        frmSound::setFileDialog({});
        platform::setMediaPlayerFactory({});
        voice::setSoundMain(nullptr);
        sm.reset();
        env.reset();
    }

    void closingRewritesTheSameFile() {
        env->writeFile(QStringLiteral("sound.txt"), kFile);
        frmSound& w = Window::get();
        QVERIFY(w.chkLanguage(1)->isChecked() && !w.chkLanguage(0)->isChecked());
        QVERIFY(w.joinNumber() && w.versionTwo());
        QVERIFY(w.lstSpeaKer(0)->isVisibleTo(&w) && !w.lstSpeaKer(1)->isVisibleTo(&w));
        // Fills sm->tables from the file itself, apart from the window's lists, so the checks
        // below test the parser and not the widgets.
        voice::LoadSoundTables();
        QCOMPARE(sm->tables.SndViet[2], QStringLiteral("/s/v2.wav"));
        QCOMPARE(sm->tables.SndChi[0], QStringLiteral("/s/c0.wav"));
        QVERIFY(sm->tables.SndEng[0].isEmpty());
        // Emptying the file makes the final comparison prove that closing rewrites it rather than
        // leaving it alone.
        env->writeFile(QStringLiteral("sound.txt"), {});
        voice::closeSoundWindow();
        QVERIFY(!Window::isLoaded());
        QCOMPARE(env->readFile(QStringLiteral("sound.txt")), kFile);
    }

    void missingFileKeepsDesignValuesAndIsCreatedOnClose() {
        frmSound& w = Window::get();
        QVERIFY(w.versionTwo());
        QCOMPARE(w.lstFilename()->count(), 0);
        w.cmdExit()->click();
        // With no file to load, closing writes the window's design defaults: empty lists, each
        // ended by -1, then the flag lines.
        QCOMPARE(env->readFile(QStringLiteral("sound.txt")),
                 QByteArray("-1\r\n-1\r\n-1\r\n-1\r\n-1\r\n\"000\"\r\n\"0\"\r\n\"0\"\r\n\"1\"\r\n\"0\"\r\n"));
    }

    void editingTheLanguageLists() {
        env->writeFile(QStringLiteral("sound.txt"), kFile);
        frmSound& w = Window::get();
        QVERIFY(w.cmdStack()->isHidden());
        w.optViet(2)->click();
        QCOMPARE(w.Cur_select, qint16(2));
        QVERIFY(w.lstSpeaKer(2)->isVisibleTo(&w) && !w.lstSpeaKer(0)->isVisibleTo(&w));
        w.lstFilename()->setCurrentRow(0);
        w.cmdAddNum()->click();
        QCOMPARE(w.lstSpeaKer(2)->item(1)->text(), QStringLiteral("/s/ding.wav"));
        w.lstSpeaKer(2)->setCurrentRow(1);
        // setCurrentRow emits no click, so the handler is called by hand. The tooltip shows the
        // selected row's index.
        w.lstSpeaKer_Click(2);
        QCOMPARE(w.lstSpeaKer(2)->toolTip(), QStringLiteral("ITEM : 1"));
        w.optViet(0)->click();
        w.lstSpeaKer(0)->setCurrentRow(0);
        w.cmdDeleteS()->click();
        QCOMPARE(w.lstSpeaKer(0)->item(0)->text(), QStringLiteral("/s/v1.wav"));
        w.cmdClearS()->click();
        QCOMPARE(w.lstSpeaKer(0)->count(), 0);
    }

    void setMusicMovesTheRightHandButtons() {
        frmSound& w = Window::get();
        QList<int> types;
        QString chosen = QStringLiteral("/m/one.mp3");
        frmSound::setFileDialog([&](const QString& filter, int type) {
            // QCOMPARE returns from its enclosing function on failure, so it sits in a void
            // lambda; the dialog callback itself must return a QString.
            [&] { QCOMPARE(filter, QStringLiteral("All files (*.*)|*.*|Wave files (*.wav)|*.wav")); }();
            types << type;
            return chosen;
        });
        w.CmdBrowse()->click(); // pool, wave files preselected
        w.chkMusic()->click();
        w.CmdBrowse()->click(); // music, all files preselected
        chosen = QStringLiteral("/m/a\"b.mp3");
        w.CmdBrowse()->click(); // a quote cannot be kept: refused
        // The pool browse asks for type 2 (wave preselected), the music browses for type 1. The
        // refused third name still went through the dialog.
        QCOMPARE(types, (QList<int>{2, 1, 1}));
        // The single box comes from the refused name that contains a quote.
        QCOMPARE(env->boxes().shown.size(), 1);
        QCOMPARE(w.lstFilename()->count(), 1);
        QCOMPARE(w.lstMusic()->count(), 1);
        w.lstMusic()->setCurrentRow(0);
        // With music shown, cmdDeleteNum removes from the music list and leaves the pool
        // untouched.
        w.cmdDeleteNum()->click();
        QCOMPARE(w.lstMusic()->count(), 0);
        QCOMPARE(w.lstFilename()->count(), 1);
    }

    // Delete, Add, double-click and PlaySound act on the selected entry, never on
    // the current row a list takes with the focus; after a removal nothing is selected.
    void buttonsActOnTheSelectionOnly() {
        env->writeFile(QStringLiteral("sound.txt"), kFile);
        frmSound& w = Window::get();
        QListWidget* viet = w.lstSpeaKer(0);
        QListWidget* pool = w.lstFilename();
        viet->addItems({QStringLiteral("/s/v3.wav"), QStringLiteral("/s/v4.wav")});
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto focusWithoutSelection = [](QListWidget* l) {
            l->setFocus(Qt::TabFocusReason);
            return l->currentRow() >= 0 && l->selectedItems().isEmpty();
        };

        QVERIFY(focusWithoutSelection(viet));
        w.cmdDeleteS()->click();
        // Three entries from kFile plus the two added make 5. Nothing is removed, because focus
        // gives a current row but no selection.
        QCOMPARE(viet->count(), 5);
        // Clicking row 1 selects "/s/v1.wav". The first delete removes it; the second finds
        // nothing selected and does nothing.
        QTest::mouseClick(viet->viewport(), Qt::LeftButton, {}, viet->visualItemRect(viet->item(1)).center());
        w.cmdDeleteS()->click();
        w.cmdDeleteS()->click();
        QCOMPARE(w.speakerFiles(0), (QStringList{QStringLiteral("/s/v0.wav"), QStringLiteral("/s/v2.wav"),
                                                 QStringLiteral("/s/v3.wav"), QStringLiteral("/s/v4.wav")}));
        QVERIFY(viet->selectedItems().isEmpty());

        QVERIFY(focusWithoutSelection(pool));
        w.cmdDeleteNum()->click();
        // The pool still holds its two kFile entries.
        QCOMPARE(pool->count(), 2);
        w.cmdAddNum()->click(); // no pool entry selected: an empty entry
        QCOMPARE(viet->item(4)->text(), QString());
        w.PlaySound()->click(); // no entry selected: Mpl1 gets an empty name
        QCOMPARE(mpl(0).fileName(), QString());
        const QPoint second = pool->visualItemRect(pool->item(1)).center();
        QTest::mouseClick(pool->viewport(), Qt::LeftButton, {}, second);
        // Double-clicking the selected pool entry appends it to the Vietnamese list at row 5,
        // after the empty entry at row 4.
        QTest::mouseDClick(pool->viewport(), Qt::LeftButton, {}, second);
        QCOMPARE(viet->item(5)->text(), QStringLiteral("/s/so0.wav"));
        w.PlaySound()->click();
        QCOMPARE(mpl(0).fileName(), QStringLiteral("/s/so0.wav"));
    }

    // A file name the file cannot hold never enters a list; a window that holds
    // one anyway leaves "sound.txt" as it was and says so.
    void namesTheFileCannotHoldAreRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("double quote") << QStringLiteral("/m/a\"b.wav");
        QTest::newRow("line feed") << QStringLiteral("/m/a\nb.wav");
        QTest::newRow("carriage return") << QStringLiteral("/m/a\rb.wav");
    }
    void namesTheFileCannotHoldAreRefused() {
        QFETCH(QString, name);
        env->writeFile(QStringLiteral("sound.txt"), kFile);
        frmSound& w = Window::get();
        // Every browse, first for the pool and then for music, returns the bad name, so both lists
        // must refuse it.
        frmSound::setFileDialog([&](const QString&, int) { return name; });
        w.CmdBrowse()->click();
        w.chkMusic()->click();
        w.CmdBrowse()->click();
        QCOMPARE(w.lstFilename()->count(), 2);
        QCOMPARE(w.lstMusic()->count(), 0);
        QCOMPARE(env->boxes().shown.size(), 2);
        // Adding straight to the list bypasses the check, so only the writer can stop the name
        // from reaching disk.
        w.lstSpeaKer(1)->addItem(name);
        w.cmdExit()->click();
        QVERIFY(!Window::isLoaded());
        QCOMPARE(env->boxes().shown.size(), 3);
        QVERIFY(env->boxes().shown.last().text.contains(QStringLiteral("sound.txt")));
        QCOMPARE(env->readFile(QStringLiteral("sound.txt")), kFile);
    }

    void testFullRunsAndStopReenables() {
        QStringList files;
        for (int i = 0; i < 3; ++i) {
            files << env->path(QStringLiteral("t%1.wav").arg(i));
            env->writeFile(QStringLiteral("t%1.wav").arg(i), "x");
        }
        frmSound& w = Window::get();
        // The button goes off on click even with nothing to play; only cmdStop turns it back on.
        w.cmdTestFull()->click(); // empty list: nothing plays, the button stays off
        QVERIFY(!w.cmdTestFull()->isEnabled());
        w.cmdStop()->click();
        QVERIFY(w.cmdTestFull()->isEnabled());
        sm->TestFullOn = false;
        w.lstSpeaKer(0)->addItems(files);
        w.cmdTestFull()->click();
        for (int i = 0; i < 3; ++i)
            mpl(1).finish();
        QCOMPARE(mpl(1).played, files);
        QVERIFY(w.cmdTestFull()->isEnabled());
        QVERIFY(!sm->TestFullOn);
    }

    void unwritableFileIsReportedAndTheWindowCloses() {
        // A folder at the file's path makes the write on close fail, which must still close the
        // window and name the file in a box.
        QDir(env->programDir()).mkdir(QStringLiteral("sound.txt")); // a folder where the file goes
        Window::get().cmdExit()->click();
        QVERIFY(!Window::isLoaded());
        QCOMPARE(env->boxes().shown.size(), 1);
        QVERIFY(env->boxes().shown[0].text.contains(QStringLiteral("sound.txt")));
    }
};

QTEST_MAIN(TestFrmSound)
#include "tst_frmSound.moc"
