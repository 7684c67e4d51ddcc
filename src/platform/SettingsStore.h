#pragma once

#include <QSettings>
#include <QString>

#include <memory>

namespace platform {

// The per-user settings store of the station: an INI file at
// $XDG_CONFIG_HOME/NORVELT/NORVELT.conf with the groups STARTUP, Password and Ports.
// Stale locks of the store (see removeStaleSettingsLocks) are cleared first.
std::unique_ptr<QSettings> settingsStore();
QString settingsFilePath();
// Removes a lock file of the store that a killed writer left unreadable
// (empty or cut short), so that no save waits for it to age.
void removeStaleSettingsLocks();
// Removes copies of the store that a save cut short by a kill left beside it
// ("NORVELT.conf." and six letters or digits). Run once at start, before any save.
int removeLeftoverSettingsCopies();

// Reads a stored value the way the station always has: the number its leading
// characters spell ("12abc" is 12, "abc" is 0), a fraction rounded to the
// nearest whole number with halves to the even one. Out-of-range values clamp.
qint32 readNumber(const QString& text);

// Device path of "COM n": Ports/COM<n> in the settings store, else /dev/ttyS<n-1>.
QString comDevicePath(int comNumber);
// Device path of "LPT1": Ports/LPT1, else /dev/lp0.
QString lptDevicePath();

// Path of a file in the program folder (the working directory the station started in).
QString programFile(const QString& name);

} // namespace platform
