#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace queue {

// The voice as the counter keypad handlers use it: the sound window's language
// boxes and "Version 2.0", and the two steps that queue an announcement.
class Announcer {
public:
    static constexpr int LanguageBoxes = 3;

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

// Language codes handed over for the boxes 0, 1, 2: LangViet 0, LangEng 2, LangChi 1.
constexpr quint8 LangViet = 0;
constexpr quint8 LangChi = 1;
constexpr quint8 LangEng = 2;
constexpr quint8 languageOfBox(int box) {
    return box == 1 ? LangEng : box == 2 ? LangChi : LangViet;
}

// The recall tags of the counters' on-line lamps (Check1(n).Tag on the main window).
class RecallTags {
public:
    virtual ~RecallTags() = default;
    // The tag of lamp n; nothing when there is no lamp n.
    virtual std::optional<QString> recallTag(int counter) const = 0;
};

// The tags as the main window's layout gives them: "1" for lamps 1 to 7, "0"
// for lamp 9, empty for the other lamps up to 49.
class LayoutRecallTags : public RecallTags {
public:
    static constexpr int Lamps = 49;
    std::optional<QString> recallTag(int counter) const override {
        if (counter < 1 || counter > Lamps) return std::nullopt;
        if (counter <= 7) return QStringLiteral("1");
        if (counter == 9) return QStringLiteral("0");
        return QString();
    }
};

} // namespace queue
