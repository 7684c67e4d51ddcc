#pragma once

#include "queue/Floors.h"
#include "queue/GroupSettings.h"

namespace queue {

// The group settings read live from the groups and second-groups windows:
// each read goes to the window's control as it stands, and the first read of
// a window that is not loaded creates it hidden and loads its file.
class WindowGroupSettings : public GroupSettings {
public:
    QStringList primaryGroup(int key) const override;
    QStringList secondGroup(int key) const override;
    QStringList transferGroup(int group) const override;
    QString printKeyText(int group) const override;
    QString firstCounterText(int group) const override;
    QString keyMapText(int group) const override;
    bool transferDirect() const override;
    bool sortAfterTransfer() const override;
    bool threeDigitSort() const override;
};

// The floors read live from the floors window, created hidden and loaded at
// the first read.
class WindowFloors : public Floors {
public:
    std::optional<QString> floorText(int counter) const override;
};

// The groups window's transfer-group look-up, creating it when needed.
qint16 SearchGroups(qint16 grp);

// Closes the groups and second-groups windows when they are loaded (each
// writes its file as it closes); a window that is not loaded is left alone.
// The floors window is not closed at exit.
void closeGroupWindows();

} // namespace queue
