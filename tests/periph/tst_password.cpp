#include "platform/FolderLock.h"
#include "platform/SettingsStore.h"
#include "queue/KeyLocks.h"
#include "station/MainView.h"
#include "station/ui/MenuGate.h"
#include "station/ui/PasswordStore.h"
#include "station/ui/frmCHPW.h"
#include "station/ui/frmMain.h"
#include "station/ui/frmPassWord.h"
#include "station/ui/frmSplash.h"

#include "support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

using platform::MsgIcon;
using station::MenuGate;
using station::PasswordStore;

namespace {

// Few iterations keep the tests fast; the stored value carries its own count.
const PasswordStore Fast(1000);

QString stored() {
    return platform::settingsStore()->value(QStringLiteral("Password/Now")).toString();
}
void storePlain(const QString& value) {
    platform::settingsStore()->setValue(QStringLiteral("Password/Now"), value);
}

// Every command the main window reports, by name.
struct Commands : station::MainCommands {
    QStringList calls;
    void Command4_Click() override { calls << "Command4"; }
    void cmdStop_Click() override { calls << "cmdStop"; }
    void cmdExit_Click() override { calls << "cmdExit"; }
    void cmdReset_Click() override { calls << "cmdReset"; }
    void Form_Activate() override { calls << "Form_Activate"; }
    void mainClosing() override { calls << "mainClosing"; }
};

// Processes events until `done` holds: a check's result comes back from its
// worker thread through the event loop.
bool settle(const std::function<bool()>& done) {
    QDeadlineTimer limit(30000);
    while (!done() && !limit.hasExpired())
        QTest::qWait(1);
    return done();
}

// Puts `bytes` (or a folder or a FIFO) where the settings store is.
void makeStore(const QString& path, const QString& kind, const QByteArray& bytes = QByteArray()) {
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile::remove(path);
    if (kind == u"folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == u"fifo") {
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
}

// Runs `step` on the modal dialog that opens next.
void onNextModal(std::function<void(QWidget*)> step) {
    QTimer::singleShot(0, [step] {
        QWidget* w = QApplication::activeModalWidget();
        QVERIFY(w);
        step(w);
    });
}

} // namespace

class TestPassword : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnv> env;
    QStringList boxTexts() const {
        QStringList t;
        for (const auto& b : env->boxes().shown)
            t << b.text;
        return t;
    }

private slots:
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() { env.reset(); }

    // The password cases as one table: what is stored, what is done, what passes.
    void passwordTable_data() {
        QTest::addColumn<QString>("plainStored"); // value put in the store first ("" = nothing)
        QTest::addColumn<QStringList>("change");  // old, new, confirm; empty = no change
        QTest::addColumn<int>("changeResult");
        QTest::addColumn<QStringList>("pass");
        QTest::addColumn<QStringList>("fail");
        using C = PasswordStore::Change;
        QTest::newRow("nothing stored")
            << QString() << QStringList() << -1 << QStringList{""} << QStringList{"x", " "};
        QTest::newRow("first password")
            << QString() << QStringList{"", "Secret1", "Secret1"} << int(C::Stored) << QStringList{"Secret1"}
            << QStringList{"", "secret1", "Secret1 "};
        QTest::newRow("confirmation differs")
            << QString() << QStringList{"", "a", "b"} << int(C::ConfirmMismatch) << QStringList{""}
            << QStringList{"a"};
        QTest::newRow("old password wrong") << QStringLiteral("old") << QStringList{"bad", "n", "n"}
                                            << int(C::OldIncorrect) << QStringList{"old"} << QStringList{"n"};
        QTest::newRow("back to the empty password")
            << QStringLiteral("old") << QStringList{"old", "", ""} << int(C::Stored) << QStringList{""}
            << QStringList{"old"};
        QTest::newRow("earlier installation") << QStringLiteral("Mật khẩu") << QStringList() << -1
                                              << QStringList{"Mật khẩu"} << QStringList{"Mat khau", ""};
    }
    void passwordTable() {
        QFETCH(QString, plainStored);
        QFETCH(QStringList, change);
        QFETCH(int, changeResult);
        QFETCH(QStringList, pass);
        QFETCH(QStringList, fail);
        if (!plainStored.isEmpty()) storePlain(plainStored);
        if (!change.isEmpty()) QCOMPARE(int(Fast.change(change[0], change[1], change[2])), changeResult);
        for (const QString& p : pass)
            QVERIFY2(Fast.check(p), qPrintable(p));
        for (const QString& p : fail)
            QVERIFY2(!Fast.check(p), qPrintable(p));
        // Once a password has passed, the store holds only its hash.
        const QString now = stored();
        if (!now.isEmpty()) {
            QVERIFY(PasswordStore::isHashed(now));
            for (const QString& p : pass + fail)
                QVERIFY(now != p);
        }
        QFile file(env->settingsPath());
        if (file.open(QIODevice::ReadOnly)) QVERIFY(!file.readAll().contains("Secret1"));
    }

    void hashedForm() {
        QVERIFY(Fast.store(QStringLiteral("pw")));
        const QString first = stored();
        QVERIFY(Fast.store(QStringLiteral("pw")));
        const QString second = stored();
        QVERIFY(first != second); // a fresh salt each time
        QVERIFY(first != QStringLiteral("pw"));
        QVERIFY(first.startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
        QVERIFY(PasswordStore::matches(QStringLiteral("pw"), first));
        QVERIFY(PasswordStore::matches(QStringLiteral("pw"), second));
        QVERIFY(QByteArray(PasswordStore().hashed(QStringLiteral("x"))).contains("$600000$"));
        // Values that only look hashed are plain passwords of an earlier installation.
        for (const QString& odd : {QStringLiteral("pbkdf2-sha256$0$AAAA$AAAA"),
                                   QStringLiteral("pbkdf2-sha256$99999999999$AAAA$AAAA"),
                                   QStringLiteral("pbkdf2-sha256$2000001$AAAA$AAAA"),
                                   QStringLiteral("pbkdf2-sha256$10$!!$AAAA"), QStringLiteral("a$b$c$d")}) {
            QVERIFY(!PasswordStore::isHashed(odd));
            QVERIFY(PasswordStore::matches(odd, odd));
        }
    }

    // What stands in the file under "Now" is the password's text unless it
    // is a hash of ours; only a missing value is no password. A correct entry
    // leaves a hash behind, in a store only its owner can read.
    void storedTextTable_data() {
        QTest::addColumn<QByteArray>("line"); // the line under [Password]
        QTest::addColumn<QString>("right");
        QTest::addColumn<QStringList>("wrong");
        const QStringList usual{"", "x"};
        QTest::newRow("list-like") << QByteArray("Now=abc,def") << "abc,def"
                                   << (QStringList(usual) << "abc"
                                                          << "abc, def");
        QTest::newRow("list-like with a blank") << QByteArray("Now=abc, def") << "abc, def" << usual;
        QTest::newRow("at sign") << QByteArray("Now=@Invalid()") << "@Invalid()" << usual;
        QTest::newRow("damaged type") << QByteArray("Now=@Variant(AAAA") << "@Variant(AAAA" << usual;
        QTest::newRow("quoted") << QByteArray("Now=\"abc,def\"") << "abc,def"
                                << (QStringList(usual) << "\"abc,def\"");
        QTest::newRow("bad base64") << QByteArray("Now=pbkdf2-sha256$1000$!!!$AAAA")
                                    << "pbkdf2-sha256$1000$!!!$AAAA" << usual;
        QTest::newRow("iterations 0")
            << QByteArray("Now=pbkdf2-sha256$0$c2FsdHNhbHRzYWx0c2FsdA==$"
                          "a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2U=")
            << "pbkdf2-sha256$0$c2FsdHNhbHRzYWx0c2FsdA==$a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2U="
            << usual;
        QTest::newRow("iterations huge")
            << QByteArray("Now=pbkdf2-sha256$4000000000$c2FsdHNhbHRzYWx0c2FsdA==$"
                          "a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2U=")
            << "pbkdf2-sha256$4000000000$c2FsdHNhbHRzYWx0c2FsdA==$"
               "a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2V5a2U="
            << usual;
        QTest::newRow("empty value") << QByteArray("Now=") << "" << QStringList{"x"};
        QTest::newRow("missing") << QByteArray("Other=1") << "" << QStringList{"x", "Other"};
    }
    void storedTextTable() {
        QFETCH(QByteArray, line);
        QFETCH(QString, right);
        QFETCH(QStringList, wrong);
        QVERIFY(QDir().mkpath(QFileInfo(env->settingsPath()).absolutePath()));
        QFile f(env->settingsPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Password]\n" + line + "\n");
        f.close();
        for (const QString& w : wrong)
            QVERIFY2(!Fast.check(w), qPrintable(w));
        QVERIFY(Fast.check(right));
        const QString now = stored();
        if (!now.isEmpty()) {
            QVERIFY(PasswordStore::isHashed(now));
            QVERIFY(PasswordStore::matches(right, now));
            QCOMPARE(int(QFileInfo(env->settingsPath()).permissions() & 0x7777),
                     int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser));
        }
        for (const QString& w : wrong)
            QVERIFY2(!Fast.check(w), qPrintable(w));
    }

    // A hash made with fewer iterations than are used now still passes, and
    // the correct entry makes it again with the current count.
    void weakerHashIsMadeAgain() {
        QVERIFY(PasswordStore(500).store(QStringLiteral("pw")));
        QVERIFY(stored().startsWith(QStringLiteral("pbkdf2-sha256$500$")));
        QVERIFY(!Fast.check(QStringLiteral("pW")));
        QVERIFY(stored().startsWith(QStringLiteral("pbkdf2-sha256$500$")));
        QVERIFY(Fast.check(QStringLiteral("pw")));
        QVERIFY(stored().startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
        QVERIFY(PasswordStore(500).check(QStringLiteral("pw"))); // a stronger one is kept
        QVERIFY(stored().startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
    }

    // A store that is absent and whose folder cannot be made (even by root):
    // the change says the new password was not written.
    void unwritableStore() {
        const QByteArray home = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", "/proc/self/no-such-folder");
        const auto change = Fast.change(QString(), QStringLiteral("n"), QStringLiteral("n"));
        qputenv("XDG_CONFIG_HOME", home);
        QCOMPARE(change, PasswordStore::Change::NotWritten);
    }

    // A change refused because another save holds the store: the operator is
    // told it was not written, and it is not written later behind that message
    // (the refused value is dropped, not tried again when the store goes).
    void refusedChangeIsNotSavedLater() {
        QVERIFY(Fast.store(QStringLiteral("old")));
        const QString before = stored();
        QElapsedTimer took;
        {
            platform::FolderLock other(QFileInfo(env->settingsPath()).absolutePath());
            QCOMPARE(other.state(), platform::FolderLock::State::Held);
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("cannot write the settings")));
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("cannot write the password")));
            took.start();
            QCOMPARE(Fast.change(QStringLiteral("old"), QStringLiteral("new"), QStringLiteral("new")),
                     PasswordStore::Change::NotWritten);
        }
        // One wait for the store, not a second one when the refused change is dropped.
        QVERIFY2(took.elapsed() < platform::SettingsStore::LockWaitMs * 3 / 2,
                 qPrintable(QStringLiteral("took %1 ms").arg(took.elapsed())));
        platform::settingsStore()->sync();
        QCOMPARE(stored(), before);
        QVERIFY(Fast.check(QStringLiteral("old")));
    }

    // A settings store that is there but cannot be read is no store without a
    // password: no entry passes, neither the empty one nor the password it
    // holds, no guarded menu opens, the prompt and the change dialog say which
    // file and why, and nothing is written over it.
    void unreadableStoreTable_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QByteArray big("[Password]\nNow=secret\n");
        while (big.size() < 1100 * 1024)
            big += "; a comment line that makes the store larger than a store can be\n";
        QTest::newRow("larger than the limit") << "file" << big << "larger than 1048576 bytes";
        QTest::newRow("a folder") << "folder" << QByteArray() << "a folder, not a file";
        QTest::newRow("a FIFO") << "fifo" << QByteArray() << "a FIFO, not a regular file";
    }
    void unreadableStoreTable() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString path = env->settingsPath();
        makeStore(path, kind, bytes);
        const QString told = QStringLiteral("Cannot read the settings store %1 (%2)").arg(path, reason);

        for (const QString& entry : {QString(), QStringLiteral("secret")})
            QVERIFY2(!Fast.check(entry), qPrintable(entry));
        QCOMPARE(Fast.change(QString(), QStringLiteral("n"), QStringLiteral("n")),
                 PasswordStore::Change::Unreadable);
        QCOMPARE(Fast.change(QStringLiteral("secret"), QStringLiteral("n"), QStringLiteral("n")),
                 PasswordStore::Change::Unreadable);

        // Each guarded menu, through the real prompt: the empty entry is refused
        // with the store's path and the reason, and the prompt closed opens nothing.
        MenuGate gate([] { return station::frmPassWord::ask(nullptr, Fast); });
        QList<int> opened;
        for (int item = 0; item < MenuGate::ItemCount; ++item)
            gate.setOpener(MenuGate::Item(item), [&opened, item] { opened << item; });
        int guarded = 0;
        for (int item = 0; item < MenuGate::ItemCount; ++item) {
            if (!MenuGate::Table[item].guarded) continue;
            ++guarded;
            onNextModal([](QWidget* w) {
                auto* prompt = qobject_cast<station::frmPassWord*>(w);
                QVERIFY(prompt);
                QTest::keyClick(prompt->txtPassword(), Qt::Key_Return);
                QVERIFY(settle([&] { return prompt->cmdOK()->isEnabled(); }));
                QVERIFY(prompt->isVisible());
                prompt->close();
            });
            gate.run(MenuGate::Item(item));
            QVERIFY(!gate.PassOK);
        }
        QCOMPARE(guarded, 6);
        QVERIFY2(opened.isEmpty(), qPrintable(QString::number(opened.size())));
        QCOMPARE(env->boxes().shown.size(), 6);
        for (const auto& box : env->boxes().shown) {
            QVERIFY2(box.text.startsWith(told), qPrintable(box.text));
            QCOMPARE(box.icon, MsgIcon::Critical);
        }

        // The change dialog says the same and stores nothing.
        env->boxes().shown.clear();
        station::frmCHPW dialog(nullptr, Fast);
        dialog.show();
        dialog.txtNew()->setText(QStringLiteral("n"));
        dialog.txtConfirm()->setText(QStringLiteral("n"));
        QTest::mouseClick(dialog.cmdOK(), Qt::LeftButton);
        QVERIFY(settle([&] { return !dialog.isVisible(); }));
        QCOMPARE(env->boxes().shown.size(), 1);
        QVERIFY2(env->boxes().shown.at(0).text.startsWith(told), qPrintable(env->boxes().shown.at(0).text));

        // The store stands as it was.
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
        if (kind == u"folder") QVERIFY(S_ISDIR(st.st_mode));
        if (kind == u"fifo") QVERIFY(S_ISFIFO(st.st_mode));
        if (kind == u"file") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll() == bytes);
        }
        QCOMPARE(QDir(QFileInfo(path).absolutePath())
                     .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QFileInfo(path).fileName()});
    }

    // Hashes stored by earlier builds of the station (made through another
    // PBKDF2 implementation) and the published PBKDF2-HMAC-SHA256 vectors, in
    // the stored form: each passes with its password only.
    void storedHashesStayValid_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("password");
        QTest::newRow("600,000 iterations, Vietnamese")
            << "pbkdf2-sha256$600000$UXVpbnRhcm8tc2FsdC0xNg==$pb2EGc3Tx9dnQdbVn28b62EvgbS8BAHihtLCLUY0Hpg="
            << "Mật khẩu";
        QTest::newRow("1,000 iterations")
            << "pbkdf2-sha256$1000$MDEyMzQ1Njc4OWFiY2RlZg==$tiKWHy4FAGCWE8gn6GtKhaxD2OeeAUUWXFT/p1aaNl8="
            << "secret";
        // P = "password", S = "salt", 32 bytes: 120fb6cf... (c = 1) and c5e478d5... (c = 4096).
        QTest::newRow("published, c = 1")
            << "pbkdf2-sha256$1$c2FsdA==$" +
                   QString::fromLatin1(
                       QByteArray::fromHex("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b")
                           .toBase64())
            << "password";
        QTest::newRow("published, c = 4096")
            << "pbkdf2-sha256$4096$c2FsdA==$" +
                   QString::fromLatin1(
                       QByteArray::fromHex("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a")
                           .toBase64())
            << "password";
    }
    void storedHashesStayValid() {
        QFETCH(QString, stored);
        QFETCH(QString, password);
        QVERIFY(PasswordStore::isHashed(stored));
        QVERIFY(PasswordStore::matches(password, stored));
        for (const QString& wrong : {QString(), password + u' ', password.toUpper(), QStringLiteral("x")})
            QVERIFY2(!PasswordStore::matches(wrong, stored), qPrintable(wrong));
        // Through the store and the prompt: the right entry passes, the hash is kept
        // unless it had fewer iterations than the prompt uses.
        makeStore(env->settingsPath(), QStringLiteral("file"), ("[Password]\nNow=" + stored + "\n").toUtf8());
        station::frmPassWord prompt(nullptr, Fast);
        prompt.show();
        prompt.txtPassword()->setText(password);
        QTest::keyClick(prompt.txtPassword(), Qt::Key_Return);
        QVERIFY(settle([&] { return !prompt.isVisible(); }));
        QVERIFY(prompt.PassOK());
        QVERIFY(PasswordStore::matches(password, ::stored()));
        QCOMPARE(::stored() == stored, !stored.startsWith(QStringLiteral("pbkdf2-sha256$1$")));
    }

    // A check with many iterations runs beside the window thread: a 10 ms timer
    // of the window thread keeps its pace throughout, and the entry and the
    // buttons wait disabled until the result is back.
    void windowThreadRunsDuringACheck() {
        const PasswordStore slow(1'000'000);
        QVERIFY(slow.store(QStringLiteral("right")));
        station::frmPassWord prompt(nullptr, slow);
        prompt.show();
        QElapsedTimer clock;
        clock.start();
        QList<qint64> ticks;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] { ticks << clock.elapsed(); });
        timer.start();
        QTest::keyClicks(prompt.txtPassword(), QStringLiteral("right"));
        const qint64 started = clock.elapsed();
        QTest::keyClick(prompt.txtPassword(), Qt::Key_Return);
        QVERIFY(!prompt.cmdOK()->isEnabled());
        QVERIFY(!prompt.cmdChP()->isEnabled());
        QVERIFY(!prompt.txtPassword()->isEnabled());
        QVERIFY(prompt.isVisible());
        QVERIFY(settle([&] { return !prompt.isVisible(); }));
        const qint64 ended = clock.elapsed();
        timer.stop();
        QVERIFY(prompt.PassOK());
        ticks.prepend(started);
        ticks << ended;
        qint64 longest = 0;
        int during = 0;
        for (qsizetype i = 1; i < ticks.size(); ++i) {
            if (ticks[i] > ended) break;
            if (ticks[i] >= started) ++during;
            longest = std::max(longest, ticks[i] - ticks[i - 1]);
        }
        qInfo("the check took %lld ms; %d ticks meanwhile, the longest gap %lld ms", ended - started, during,
              longest);
        // Blocked, the thread would show one gap as long as the whole check and
        // no tick in it; a machine busy with other work may delay a tick a little.
        QVERIFY2(during >= 5, qPrintable(QString::number(during)));
        QVERIFY2(longest < std::max<qint64>(150, (ended - started) / 3),
                 qPrintable(QString::number(longest)));
    }

    // While a check runs the prompt takes no second check and opens no change
    // dialog; closed or deleted meanwhile, it drops the result: no box, no
    // PassOK, nothing stored, nothing that crashes.
    void closedOrDeletedDuringACheck() {
        storePlain(QStringLiteral("right"));
        {
            station::frmPassWord prompt(nullptr, Fast);
            prompt.show();
            QTest::keyClicks(prompt.txtPassword(), QStringLiteral("wrong"));
            QTest::keyClick(prompt.txtPassword(), Qt::Key_Return);
            prompt.cmdOK_Click();
            bool changeOpened = false;
            QTimer::singleShot(0, [&] {
                if (auto* d = qobject_cast<station::frmCHPW*>(QApplication::activeModalWidget())) {
                    changeOpened = true;
                    d->close();
                }
            });
            prompt.cmdChP_Click();
            QVERIFY(!changeOpened);
            QTest::keyClick(prompt.txtPassword(), Qt::Key_Return);
            QVERIFY(settle([&] { return prompt.cmdOK()->isEnabled(); }));
            QCOMPARE(boxTexts(), QStringList{"Incorrect Password"});
        }
        env->boxes().shown.clear();
        {
            station::frmPassWord prompt(nullptr, Fast);
            prompt.show();
            QTest::keyClicks(prompt.txtPassword(), QStringLiteral("right"));
            QTest::keyClick(prompt.txtPassword(), Qt::Key_Return);
            prompt.close();
            QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
            QTest::qWait(20);
            QVERIFY(!prompt.PassOK());
            QCOMPARE(prompt.result(), int(QDialog::Rejected));
            QVERIFY(!prompt.isVisible());
            QVERIFY(prompt.cmdOK()->isEnabled());
        }
        auto* gone = new station::frmPassWord(nullptr, Fast);
        gone->show();
        QTest::keyClicks(gone->txtPassword(), QStringLiteral("wrong"));
        QTest::keyClick(gone->txtPassword(), Qt::Key_Return);
        delete gone;
        auto* change = new station::frmCHPW(nullptr, Fast);
        change->show();
        change->txtOld()->setText(QStringLiteral("right"));
        change->txtNew()->setText(QStringLiteral("n"));
        change->txtConfirm()->setText(QStringLiteral("n"));
        QTest::mouseClick(change->cmdOK(), Qt::LeftButton);
        QVERIFY(!change->cmdOK()->isEnabled());
        QTest::mouseClick(change->cmdCancel(), Qt::LeftButton);
        QVERIFY(!change->isVisible());
        QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
        QTest::qWait(20);
        delete change;
        QVERIFY(boxTexts().isEmpty());
        QCOMPARE(stored(), QStringLiteral("right")); // neither upgraded nor changed
    }

    // A plain value of an earlier installation: wrong entries are refused
    // without limit, the right one passes and leaves its hash in the store.
    void promptAsksUntilRight() {
        storePlain(QStringLiteral("right"));
        station::frmPassWord prompt(nullptr, Fast);
        prompt.show();
        QCOMPARE(prompt.txtPassword()->echoMode(), QLineEdit::Password);
        QCOMPARE(prompt.windowTitle(), QStringLiteral("Enter your password"));
        for (int attempt = 0; attempt < 3; ++attempt) {
            QTest::keyClicks(prompt.txtPassword(), QStringLiteral("wrong"));
            QTest::keyClick(prompt.txtPassword(), Qt::Key_Return);
            QVERIFY(settle([&] { return prompt.cmdOK()->isEnabled(); }));
            QVERIFY(prompt.isVisible());
            QVERIFY(!prompt.PassOK());
            QVERIFY(prompt.txtPassword()->text().isEmpty());
        }
        QCOMPARE(env->boxes().shown.size(), 3);
        QCOMPARE(env->boxes().shown.at(0).text, QStringLiteral("Incorrect Password"));
        QCOMPARE(env->boxes().shown.at(0).title, platform::appTitle());
        QCOMPARE(env->boxes().shown.at(0).icon, MsgIcon::None);
        QTest::keyClicks(prompt.txtPassword(), QStringLiteral("right"));
        QTest::mouseClick(prompt.cmdOK(), Qt::LeftButton);
        QVERIFY(settle([&] { return !prompt.isVisible(); }));
        QVERIFY(prompt.PassOK());
        QCOMPARE(prompt.result(), int(QDialog::Accepted));
        QVERIFY(PasswordStore::isHashed(stored()));
        QVERIFY(PasswordStore::matches(QStringLiteral("right"), stored()));
    }

    void promptClosedByCloseBox() {
        onNextModal([](QWidget* w) { w->close(); });
        QVERIFY(!station::frmPassWord::ask(nullptr, Fast));
        QVERIFY(env->boxes().shown.isEmpty());
    }

    // Change over the prompt: the prompt stays open and its next OK reads the new password.
    void changeFromThePrompt() {
        station::frmPassWord prompt(nullptr, Fast);
        prompt.show();
        onNextModal([](QWidget* w) {
            auto* d = qobject_cast<station::frmCHPW*>(w);
            QVERIFY(d);
            QCOMPARE(d->windowTitle(), QStringLiteral("Change password"));
            QTest::keyClick(d->txtOld(), Qt::Key_Return);
            QVERIFY(d->txtNew()->hasFocus() || !QApplication::focusWidget());
            QTest::keyClicks(d->txtNew(), QStringLiteral("neu"));
            QTest::keyClick(d->txtNew(), Qt::Key_Return);
            QTest::keyClicks(d->txtConfirm(), QStringLiteral("neu"));
            QTest::keyClick(d->txtConfirm(), Qt::Key_Return);
        });
        QTest::mouseClick(prompt.cmdChP(), Qt::LeftButton);
        QCOMPARE(boxTexts(), QStringList{"New Password OK"});
        QCOMPARE(env->boxes().shown.at(0).icon, MsgIcon::Information);
        QVERIFY(prompt.isVisible());
        QTest::keyClick(prompt.txtPassword(), Qt::Key_Return);
        QVERIFY(settle([&] { return prompt.cmdOK()->isEnabled(); }));
        QVERIFY(!prompt.PassOK());
        QTest::keyClicks(prompt.txtPassword(), QStringLiteral("neu"));
        QTest::keyClick(prompt.txtPassword(), Qt::Key_Return);
        QVERIFY(settle([&] { return !prompt.isVisible(); }));
        QVERIFY(prompt.PassOK());
    }

    void changeDialogOutcomes_data() {
        QTest::addColumn<QString>("oldText");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        QTest::newRow("mismatch") << ""
                                  << "a"
                                  << "b"
                                  << "New password in confirm incorrect" << int(MsgIcon::Critical);
        QTest::newRow("wrong old") << "x"
                                   << "a"
                                   << "a"
                                   << "New password in invalid" << int(MsgIcon::Critical);
        QTest::newRow("stored") << ""
                                << "a"
                                << "a"
                                << "New Password OK" << int(MsgIcon::Information);
    }
    void changeDialogOutcomes() {
        QFETCH(QString, oldText);
        QFETCH(QString, newText);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        QFETCH(int, icon);
        station::frmCHPW dialog(nullptr, Fast);
        dialog.show();
        dialog.txtOld()->setText(oldText);
        dialog.txtNew()->setText(newText);
        dialog.txtConfirm()->setText(confirm);
        QTest::mouseClick(dialog.cmdOK(), Qt::LeftButton);
        QVERIFY(settle([&] { return !dialog.isVisible(); }));
        QCOMPARE(boxTexts(), QStringList{message});
        QCOMPARE(int(env->boxes().shown.at(0).icon), icon);
        QVERIFY(!dialog.isVisible()); // closes in every case
        QCOMPARE(Fast.check(QStringLiteral("a")), message == QLatin1String("New Password OK"));
    }

    void menuGate() {
        int asked = 0;
        bool answer = false;
        MenuGate gate([&] {
            ++asked;
            return answer;
        });
        QList<int> opened;
        for (int item = 0; item < MenuGate::ItemCount; ++item)
            gate.setOpener(MenuGate::Item(item), [&opened, item] { opened << item; });

        QStringList guarded;
        for (const MenuGate::Entry& e : MenuGate::Table)
            if (e.guarded) guarded << QString::fromLatin1(e.window);
        QCOMPARE(guarded,
                 (QStringList{"frmOptions", "frmGroups", "frmTable", "frmSound", "frmStair", "frmTitle"}));
        QVERIFY(!MenuGate::Table[MenuGate::Message].modal);

        // A wrong or abandoned prompt opens nothing; the right one opens the window.
        gate.nSetPrimaryGroup_Click();
        QCOMPARE(asked, 1);
        QVERIFY(opened.isEmpty());
        QVERIFY(!gate.PassOK);
        answer = true;
        gate.nSetPrimaryGroup_Click();
        QCOMPARE(opened, QList<int>{MenuGate::SetPrimaryGroup});
        QVERIFY(gate.PassOK);

        // Each guarded command asks again; the others never ask.
        asked = 0;
        opened.clear();
        gate.nSelectPort_Click();
        gate.nSetSecondGroup_Click();
        gate.nSetSound_Click();
        gate.nSetStair_Click();
        gate.nSetTitle_Click();
        QCOMPARE(asked, 5);
        answer = false;
        gate.nSetTime_Click();
        gate.nMessage_Click();
        gate.nViewNumber_Click();
        gate.nViewDay_Click();
        gate.nViewMonth_Click();
        gate.nAbout_Click();
        gate.Image1_Click();
        QCOMPARE(asked, 5);
        QCOMPARE(opened.size(), 12);

        int toggles = 0;
        gate.setMaintenanceToggle([&] { ++toggles; });
        gate.Label1_Click();
        gate.Label1_Click();
        QCOMPARE(toggles, 2);
    }

    // Each menu item of the main window runs once, through the gate: a refused
    // password opens none of the guarded windows, "Select Port" included.
    void mainWindowMenusGoThroughTheGate() {
        TestEnv env;
        station::frmMain w;
        Commands commands;
        queue::KeyLocks locks;
        w.bind(commands, locks);
        bool answer = false;
        int asked = 0;
        MenuGate gate([&] {
            ++asked;
            return answer;
        });
        QList<int> opened;
        for (int item = 0; item < MenuGate::ItemCount; ++item)
            gate.setOpener(MenuGate::Item(item), [&opened, item] { opened << item; });
        QObject context;
        station::bindMenus(w, gate, &context);

        const QList<std::pair<QAction*, MenuGate::Item>> actions = {
            {w.nSelectPort(), MenuGate::SelectPort},
            {w.nSetPrimaryGroup(), MenuGate::SetPrimaryGroup},
            {w.nSetSecondGroup(), MenuGate::SetSecondGroup},
            {w.nSetSound(), MenuGate::SetSound},
            {w.nSetStair(), MenuGate::SetStair},
            {w.nSetTitle(), MenuGate::SetTitle},
            {w.nSetTime(), MenuGate::SetTime},
            {w.nMessage(), MenuGate::Message},
            {w.nViewNumber(), MenuGate::ViewNumber},
            {w.nViewDay(), MenuGate::ViewDay},
            {w.nViewMonth(), MenuGate::ViewMonth},
            {w.nAbout(), MenuGate::About},
        };
        for (bool right : {false, true}) {
            answer = right;
            for (const auto& [action, item] : actions) {
                const bool guarded = MenuGate::Table[item].guarded;
                asked = 0;
                opened.clear();
                action->trigger();
                QCOMPARE(asked, guarded ? 1 : 0);
                QCOMPARE(opened, (right || !guarded) ? QList<int>{item} : QList<int>{});
            }
        }
        QVERIFY(commands.calls.isEmpty());
    }

    void maintenanceToggle() {
        QWidget a, b;
        b.setVisible(false);
        a.show();
        station::toggleShown({&a, &b});
        QVERIFY(!a.isVisible());
        QVERIFY(b.isVisible());
        station::toggleShown({&a, &b});
        QVERIFY(a.isVisible());
        QVERIFY(!b.isVisible());
    }

    void aboutBoxClosesOnClick() {
        for (int target = 0; target < 4; ++target) {
            station::frmSplash box;
            box.show();
            QWidget* where[] = {&box, box.Label3(), box.Label4(), box.Label5()};
            QTest::mouseClick(where[target], Qt::LeftButton, {}, QPoint(4, 4));
            QVERIFY(!box.isVisible());
        }
    }
};

QTEST_MAIN(TestPassword)
#include "tst_password.moc"
