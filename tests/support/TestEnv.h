#pragma once

#include "platform/Clock.h"
#include "platform/MessageBox.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

// A sandbox for one test: its own HOME and XDG folders, a program folder as
// the working directory, a virtual clock and a message-box recorder. Restores
// the working directory, the clock and the boxes when it goes.
class TestEnv {
public:
    explicit TestEnv(const QDateTime& start = QDateTime(QDate(2026, 12, 13), QTime(8, 0, 0)));
    ~TestEnv();

    QString programDir() const { return root_.filePath(QStringLiteral("program")); }
    QString path(const QString& name) const { return QDir(programDir()).filePath(name); }
    QString settingsPath() const;

    void writeFile(const QString& name, const QByteArray& bytes) const;
    QByteArray readFile(const QString& name) const;

    platform::VirtualClock& clock() { return *clock_; }
    platform::RecordingMessageBoxService& boxes() { return boxes_; }

private:
    QTemporaryDir root_;
    QString oldCwd_;
    std::unique_ptr<platform::VirtualClock> clock_;
    platform::RecordingMessageBoxService boxes_;
};
