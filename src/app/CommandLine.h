#pragma once

#include <QStringList>

#include <optional>

namespace app {

// Answers the command line before anything else runs: "--help" (or "-h")
// prints the usage and "--version" the version, and an unknown option is
// refused; each of these gives the exit status to leave with, having opened
// and written nothing. Qt's own options ("-platform offscreen", "-style ...")
// are left to Qt. No status (nullopt): the station runs.
std::optional<int> answerCommandLine(const QStringList& arguments);

// The arguments as the program got them.
QStringList commandLineArguments(int argc, char** argv);

} // namespace app
