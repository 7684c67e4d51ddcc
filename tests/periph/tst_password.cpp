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
#include <QTimer>
#include <QtTest>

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

    void unwritableStore() {
        storePlain(QStringLiteral("old"));
        // The settings file replaced by a folder cannot be written.
        QFile::remove(env->settingsPath());
        QVERIFY(QDir().mkpath(env->settingsPath()));
        QCOMPARE(Fast.change(QString(), QStringLiteral("n"), QStringLiteral("n")),
                 PasswordStore::Change::NotWritten);
    }

    void promptAsksUntilRight() {
        Fast.store(QStringLiteral("right"));
        station::frmPassWord prompt(nullptr, Fast);
        prompt.show();
        QCOMPARE(prompt.txtPassword()->echoMode(), QLineEdit::Password);
        QCOMPARE(prompt.windowTitle(), QStringLiteral("Enter your password"));
        for (int attempt = 0; attempt < 3; ++attempt) {
            QTest::keyClicks(prompt.txtPassword(), QStringLiteral("wrong"));
            QTest::keyClick(prompt.txtPassword(), Qt::Key_Return);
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
        QVERIFY(prompt.PassOK());
        QCOMPARE(prompt.result(), int(QDialog::Accepted));
        QVERIFY(!prompt.isVisible());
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
        QVERIFY(!prompt.PassOK());
        QTest::keyClicks(prompt.txtPassword(), QStringLiteral("neu"));
        QTest::keyClick(prompt.txtPassword(), Qt::Key_Return);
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
