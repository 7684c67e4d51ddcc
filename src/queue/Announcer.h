#pragma once

#include "queue/Languages.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace queue {

// The voice as the counter keypad handlers use it: the sound window's language
// boxes and "Version 2.0", and the two steps that queue an announcement.
class Announcer {
public:
    virtual ~Announcer() = default;
    // chkLanguage(box): box 0 Vietnamese, 1 English, 2 Chinese.
    virtual bool languageChecked(int box) const = 0;
    // chkVersion ("Version 2.0"): every call is shown and announced, not every second one.
    virtual bool versionTwo() const = 0;
    // Queues the notification sound; formats is the counter (2) and the number (4).
    virtual void PlayFormatNewNotify(const QString& formats, quint8 Language) = 0;
    // Queues the spoken call; formats adds three spaces and the floor. May throw
    // when the text holds a character that cannot be spoken.
    virtual void PlayCallNewModify(const QString& formats, quint8 Language) = 0;
};

// The recall tags of the counters' on-line lamps (Check1(n).Tag on the main window).
class RecallTags {
public:
    virtual ~RecallTags() = default;
    // The tag of lamp n; nothing when there is no lamp n.
    virtual std::optional<QString> recallTag(int counter) const = 0;
};

// The tag the main window's layout gives on-line lamp n: "1" for lamps 1 to 7,
// "0" for lamp 9, empty for the others.
inline QString layoutRecallTag(int lamp) {
    if (lamp >= 1 && lamp <= 7) return QStringLiteral("1");
    if (lamp == 9) return QStringLiteral("0");
    return QString();
}

} // namespace queue
