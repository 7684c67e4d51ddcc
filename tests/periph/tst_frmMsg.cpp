#include "station/ui/MessageText.h"
#include "station/ui/frmMsg.h"

#include "support/TestEnv.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

using station::ColourRun;
using station::frmMsg;
using station::frmMsgState;

namespace {

constexpr qint32 Red = frmMsg::Red, Green = frmMsg::Green, Yellow = frmMsg::Yellow;

QString fileOf(int i) {
    return QStringLiteral("rtfText%1").arg(i);
}

void selectAll(QTextEdit* box) {
    QTextCursor c = box->textCursor();
    c.select(QTextCursor::Document);
    box->setTextCursor(c);
}

// Types text as the keyboard would; letters the test keyboard lacks go in as an input method would.
void type(QTextEdit* box, const QString& text) {
    for (QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClicks(box, QString(ch));
        else
            box->insertPlainText(QString(ch));
    }
}

void placeCaret(QTextEdit* box, int pos) {
    QTextCursor c = box->textCursor();
    c.setPosition(pos);
    box->setTextCursor(c);
}

} // namespace

class TestFrmMsg : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnv> env;
    frmMsgState state;

    frmMsg* openEditor() {
        frmMsg* w = frmMsg::open(state);
        if (!QTest::qWaitForWindowExposed(w)) qWarning("editor not exposed");
        return w;
    }
    void closeEditor(frmMsg* w) {
        QTest::mouseClick(w->cmdOK(), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frmMsg::instance());
    }
    bool anyFileWritten() const {
        for (int i = 0; i < frmMsg::BoxCount; ++i)
            if (QFile::exists(env->path(fileOf(i)))) return true;
        return false;
    }

private slots:
    void init() {
        env = std::make_unique<TestEnv>();
        state = {};
    }
    void cleanup() {
        if (frmMsg* w = frmMsg::instance()) delete w;
        env.reset();
    }

    void layout() {
        frmMsg* w = openEditor();
        QCOMPARE(w->windowTitle(), QStringLiteral("Message"));
        QCOMPARE(w->lblTitle()->text(), QStringLiteral("CÀI ĐẶT CÁC THÔNG TIN CỦA BẢNG HƯỚNG DẪN"));
        QCOMPARE(w->lblEdit(0)->text(), QStringLiteral("LÚC KHỞI ĐỘNG"));
        QCOMPARE(w->lblEdit(1)->text(), QStringLiteral("LÚC VẮNG KHÁCH"));
        QCOMPARE(w->lblEdit(2)->text(), QStringLiteral("KHI HẾT GIỜ GIAO DỊCH"));
        QVERIFY(w->lblEdit(3)->text().isEmpty() && w->lblEdit(4)->text().isEmpty());
        QCOMPARE(w->icbColor()->count(), 3);
        QCOMPARE(w->icbColor()->currentText(), QStringLiteral("Red"));
        QCOMPARE(w->icbColor()->itemText(2), QStringLiteral("Yellow"));
        QVERIFY(!w->isModal());
        for (int i = 1; i < frmMsg::BoxCount; ++i)
            QVERIFY(w->rtfText(i)->y() > w->rtfText(i - 1)->y());
    }

    // Opening and closing without an edit writes nothing, also after the files
    // were loaded: loading is not a change.
    void noChangeNoWrite() {
        closeEditor(openEditor());
        QVERIFY(!anyFileWritten());
        const QByteArray old = station::messageToRtf({{QStringLiteral("CHÀO"), Green}});
        env->writeFile(fileOf(0), old);
        const QDateTime before = QFileInfo(env->path(fileOf(0))).lastModified();
        closeEditor(openEditor());
        QVERIFY(!state.bChanged);
        QCOMPARE(env->readFile(fileOf(0)), old);
        QCOMPARE(QFileInfo(env->path(fileOf(0))).lastModified(), before);
    }

    // Boxes load their files; a missing file leaves its box empty.
    void loadsFiles() {
        for (int i : {0, 1, 3, 4})
            env->writeFile(fileOf(i), station::messageToRtf({{QStringLiteral("Hộp %1").arg(i), Yellow}}));
        env->writeFile(fileOf(1), "garbage {\\\\'");
        frmMsg* w = openEditor();
        QCOMPARE(w->rtfText(0)->toPlainText(), QStringLiteral("Hộp 0"));
        QCOMPARE(w->runs(3), (QList<ColourRun>{{QStringLiteral("Hộp 3"), Yellow}}));
        QVERIFY(w->rtfText(2)->toPlainText().isEmpty());
        QCOMPARE(w->rtfText(1)->toPlainText(), QStringLiteral("garbage \\'"));
        QVERIFY(!state.bChanged);
        // What is typed next is red.
        QTest::keyClicks(w->rtfText(2), QStringLiteral("ab"));
        QCOMPARE(w->runs(2), (QList<ColourRun>{{QStringLiteral("ab"), Red}}));
        QVERIFY(state.bChanged);
    }

    // Typing into box 3, then choosing Green colours box 3's selection although
    // the chooser has the focus.
    void chooserColoursTheLastBox() {
        frmMsg* w = openEditor();
        QTest::keyClicks(w->rtfText(3), QStringLiteral("xin"));
        QCOMPARE(state.Sel, 3);
        selectAll(w->rtfText(3));
        w->icbColor()->setFocus();
        QTest::keyClick(w->icbColor(), Qt::Key_Down); // the user picks the next item: Green
        QCOMPARE(w->icbColor()->currentText(), QStringLiteral("Green"));
        QCOMPARE(w->runs(3), (QList<ColourRun>{{QStringLiteral("xin"), Green}}));
        QCOMPARE(w->SelColor(3), std::optional<qint32>(Green));
    }

    // F5 steps the colour round: three presses come back to the start.
    void f5StepsRound() {
        frmMsg* w = openEditor();
        QTextEdit* box = w->rtfText(1);
        type(box, QStringLiteral("số"));
        selectAll(box);
        const qint32 expected[] = {Green, Yellow, Red};
        for (qint32 colour : expected) {
            QTest::keyClick(box, Qt::Key_F5);
            QCOMPARE(w->runs(1), (QList<ColourRun>{{QStringLiteral("số"), colour}}));
        }
        QCOMPARE(w->icbColor()->currentText(), QStringLiteral("Red"));
        QCOMPARE(box->toPlainText(), QStringLiteral("số")); // F5 typed nothing
    }

    // The caret in green text shows Green; a selection over red and green leaves the chooser.
    void chooserFollowsSelection() {
        env->writeFile(fileOf(0),
                       station::messageToRtf({{QStringLiteral("RRR"), Red}, {QStringLiteral("GGG"), Green}}));
        frmMsg* w = openEditor();
        QTextEdit* box = w->rtfText(0);
        placeCaret(box, 5);
        QCOMPARE(w->icbColor()->currentText(), QStringLiteral("Green"));
        QCOMPARE(state.Sel, 0);
        placeCaret(box, 2);
        QCOMPARE(w->icbColor()->currentText(), QStringLiteral("Red"));
        placeCaret(box, 5);
        QTextCursor c = box->textCursor();
        c.setPosition(1, QTextCursor::KeepAnchor);
        box->setTextCursor(c);
        QCOMPARE(w->SelColor(0), std::nullopt);
        QCOMPARE(w->icbColor()->currentText(), QStringLiteral("Green"));
        QVERIFY(!state.bChanged);
    }

    // After a change every close writes all five files; they open with their
    // text and colours; the flag stays set for the run.
    void savesAllFiveAndReloads() {
        frmMsg* w = openEditor();
        type(w->rtfText(0), QStringLiteral("XIN CHÀO"));
        type(w->rtfText(4), QStringLiteral("Lầu 2"));
        selectAll(w->rtfText(4));
        QTest::keyClick(w->rtfText(4), Qt::Key_F5);
        closeEditor(w);
        for (int i = 0; i < frmMsg::BoxCount; ++i)
            QVERIFY(QFile::exists(env->path(fileOf(i))));
        QVERIFY(env->readFile(fileOf(4)).contains("La\\'e0u 2"));

        const int sel = state.Sel;
        w = openEditor();
        QCOMPARE(state.Sel, sel);
        QCOMPARE(w->runs(0), (QList<ColourRun>{{QStringLiteral("XIN CHÀO"), Red}}));
        QCOMPARE(w->runs(4), (QList<ColourRun>{{QStringLiteral("Lầu 2"), Green}}));
        QVERIFY(w->rtfText(1)->toPlainText().isEmpty());
        closeEditor(w);
        QVERIFY(state.bChanged);
    }

    // A file that cannot be written is named in one message; the others are
    // written and the window still closes.
    void unwritableFile() {
        QVERIFY(QDir(env->programDir()).mkpath(fileOf(2) + QStringLiteral("/x")));
        frmMsg* w = openEditor();
        QTest::keyClicks(w->rtfText(0), QStringLiteral("a"));
        QTest::mouseClick(w->cmdExit(), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frmMsg::instance());
        QCOMPARE(env->boxes().shown.size(), 1);
        QVERIFY(env->boxes().shown.at(0).text.contains(fileOf(2)));
        QVERIFY(QFile::exists(env->path(fileOf(4))));
    }

    // The editor is one window: opening it again shows the same one.
    void oneInstance() {
        frmMsg* w = openEditor();
        QCOMPARE(frmMsg::open(state), w);
    }
};

QTEST_MAIN(TestFrmMsg)
#include "tst_frmMsg.moc"
