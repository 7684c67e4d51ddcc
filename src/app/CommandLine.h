#pragma once

#include <QByteArrayList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace app {

// The command line, answered before anything else runs. Qt's own options
// ("-platform offscreen", "-style ...") are taken out and handed to Qt; the
// rest is the station's: "--help" (or "-h") and "--version".
class CommandLine {
public:
    CommandLine(int argc, char** argv);

    // "--help" prints the usage and "--version" the version; an unknown option
    // or any other argument is refused, and so is a start without a display to
    // show the station on. Each gives the exit status to leave with, having
    // opened and written nothing. No status (nullopt): the station runs.
    std::optional<int> answer() const;

    // For QApplication: the program and Qt's own options in the one form Qt
    // reads ("-platform offscreen", also when given as "-platform=offscreen" or
    // "--platform=offscreen"). They live as long as this object.
    int& qtArgc() { return qtArgc_; }
    char** qtArgv() { return qtArgv_.data(); }

private:
    // Empty when the station can show its windows, else the line that says why not.
    QString noDisplay() const;

    QString program_;
    QStringList own_; // the program and every argument that is not Qt's
    QString qtError_; // a Qt option that lacks its value, or has one it cannot take
    std::optional<QByteArray> platform_, display_;
    QByteArrayList qtArguments_;
    std::vector<char*> qtArgv_;
    int qtArgc_ = 0;
};

} // namespace app
