/*
 * Gives each test a throwaway root under a QTemporaryDir with home, config and program folders,
 * points HOME and XDG_CONFIG_HOME at the first two, makes the program folder current, and installs
 * the virtual clock and recording message box as the platform's hooks.
 */
#include "TestEnv.h"

#include <QFile>

TestEnv::TestEnv(const QDateTime& start) : clock_(std::make_unique<platform::VirtualClock>(start)) {
    QDir root(root_.path());
    root.mkpath(QStringLiteral("home"));
    root.mkpath(QStringLiteral("config"));
    root.mkpath(QStringLiteral("program"));
    qputenv("HOME", root.filePath(QStringLiteral("home")).toUtf8());
    qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toUtf8());
    oldCwd_ = QDir::currentPath();
    QDir::setCurrent(programDir());
    platform::setClock(clock_.get());
    platform::setMessageBox(&boxes_);
    platform::setBoxesWait(true);
    clock_->clearEnd();
}

// Unhooks the clock and recorder before the members that own them are destroyed.
TestEnv::~TestEnv() {
    platform::setMessageBox(nullptr);
    platform::setBoxesWait(true);
    platform::setClock(nullptr);
    QDir::setCurrent(oldCwd_);
}

QString TestEnv::settingsPath() const {
    return QDir(root_.path()).filePath(QStringLiteral("config/NORVELT/NORVELT.conf"));
}

void TestEnv::writeFile(const QString& name, const QByteArray& bytes) const {
    QFile f(path(name));
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

QByteArray TestEnv::readFile(const QString& name) const {
    QFile f(path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
