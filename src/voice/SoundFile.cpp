/*
 * Writes and reads the sound settings file: five lists, each a count followed by quoted entries,
 * then quoted values for the language flags, volume, play-music, version and join-number switches,
 * each line ending in CRLF. writeSoundFile checks every list and entry before writing anything,
 * and fails as a whole. readSoundFile walks the values with ValueReader, caps each list at
 * MaxListEntries, and leaves a setting as it was when its value is missing or out of range.
 */
#include "SoundFile.h"

#include <optional>

namespace voice {

namespace {

QByteArray quoted(const QString& text) {
    // No escaping is done, which is why soundFileCannotHold rejects quotes and line breaks.
    return '"' + text.toUtf8() + "\"\r\n";
}

void writeList(QByteArray& out, const QStringList& list) {
    // The count written is one less than the size: three entries give "2", an empty list gives
    // "-1", and the reader's loop from 0 to -1 reads none.
    out += QByteArray::number(list.size() - 1) + "\r\n";
    for (const QString& e : list)
        out += quoted(e);
}

QByteArray lastOfZeroAnd(int value) {
    // Only the last digit is kept: 2 gives "2", 12 would give "2".
    return QByteArray::number(value).right(1);
}

// Values one after another, as the file's reader takes them: separated by
// commas or line ends, a value in double quotes read without them.
class ValueReader {
public:
    explicit ValueReader(const QByteArray& bytes) : b_(bytes) {}

    std::optional<QByteArray> next() {
        while (pos_ < b_.size() && (b_[pos_] == ' ' || b_[pos_] == '\t'))
            ++pos_;
        if (pos_ >= b_.size()) return std::nullopt;
        QByteArray value;
        // A quoted value ends at its closing quote or a line end; anything after the quote up to
        // the separator is dropped.
        if (b_[pos_] == '"') {
            ++pos_;
            const qsizetype start = pos_;
            while (pos_ < b_.size() && b_[pos_] != '"' && b_[pos_] != '\r' && b_[pos_] != '\n')
                ++pos_;
            // Values longer than MaxSoundLineBytes are cut to that many bytes.
            value = b_.mid(start, std::min<qsizetype>(pos_ - start, MaxSoundLineBytes));
            if (pos_ < b_.size() && b_[pos_] == '"') ++pos_;
            skipToSeparator();
        } else {
            const qsizetype start = pos_;
            while (pos_ < b_.size() && b_[pos_] != ',' && b_[pos_] != '\r' && b_[pos_] != '\n')
                ++pos_;
            value = b_.mid(start, std::min<qsizetype>(pos_ - start, MaxSoundLineBytes)).trimmed();
        }
        skipSeparator();
        return value;
    }

private:
    void skipToSeparator() {
        while (pos_ < b_.size() && b_[pos_] != ',' && b_[pos_] != '\r' && b_[pos_] != '\n')
            ++pos_;
    }
    void skipSeparator() {
        if (pos_ >= b_.size()) return;
        // One comma, or one CR, LF or CRLF, ends a value.
        if (b_[pos_] == ',') {
            ++pos_;
            return;
        }
        if (b_[pos_] == '\r') ++pos_;
        if (pos_ < b_.size() && b_[pos_] == '\n') ++pos_;
    }

    // Only a reference is held, so the byte array must outlive the reader.
    const QByteArray& b_;
    qsizetype pos_ = 0;
};

// A whole number: an optional sign and decimal digits, within 32 bits.
std::optional<qint32> whole(const std::optional<QByteArray>& v) {
    if (!v) return std::nullopt;
    const QByteArray t = v->trimmed();
    bool ok = false;
    // Text that is not a number, or a number past 32 bits, makes toInt fail and gives no value.
    const qint32 n = t.toInt(&ok);
    if (!ok) return std::nullopt;
    return n;
}

// A check box takes 0, 1 or 2 (grey); anything else leaves it as it was.
void setCheck(int& box, std::optional<qint32> v) {
    if (v && *v >= 0 && *v <= 2) box = *v;
}

} // namespace

QString soundFileCannotHold(const QString& path) {
    // The first failing check is reported; an empty result means the path can be stored.
    if (path.contains(QLatin1Char('"'))) return QStringLiteral("a double quote");
    if (path.contains(QLatin1Char('\r')) || path.contains(QLatin1Char('\n')))
        return QStringLiteral("a line break");
    if (path.toUtf8().size() > MaxSoundLineBytes)
        return QStringLiteral("longer than %1 bytes").arg(MaxSoundLineBytes);
    return {};
}

std::optional<QByteArray> writeSoundFile(const SoundSettings& s, QString* why) {
    for (const QStringList* list :
         {&s.lstFilename, &s.lstMusic, &s.lstSpeaKer[0], &s.lstSpeaKer[1], &s.lstSpeaKer[2]}) {
        QString problem = list->size() > MaxListEntries
                              ? QStringLiteral("a list of more than %1 entries").arg(MaxListEntries)
                              : QString();
        for (int i = 0; i < list->size() && problem.isEmpty(); ++i)
            if (const QString p = soundFileCannotHold(list->at(i)); !p.isEmpty())
                problem = QStringLiteral("the entry \"%1\" cannot be kept: %2").arg(list->at(i), p);
        // Lists are checked in file order and the first problem stops the write, so no partial
        // file is produced.
        if (!problem.isEmpty()) {
            if (why) *why = problem;
            return std::nullopt;
        }
    }
    QByteArray out;
    writeList(out, s.lstFilename);
    writeList(out, s.lstMusic);
    for (const QStringList& l : s.lstSpeaKer)
        writeList(out, l);
    QByteArray flags;
    // One character per language box: boxes 1, 0, 2 give "102".
    for (int v : s.chkLanguage)
        flags += lastOfZeroAnd(v);
    out += '"' + flags + "\"\r\n";
    out += '"' + QByteArray::number(s.HSVolume) + "\"\r\n";
    out += '"' + lastOfZeroAnd(s.chkPlayMusic) + "\"\r\n";
    out += '"' + QByteArray::number(s.chkVersion) + "\"\r\n";
    out += '"' + QByteArray::number(s.chkJoinNumber) + "\"\r\n";
    return out;
}

void readSoundFile(const QByteArray& bytes, SoundSettings& s) {
    ValueReader in(bytes);
    qint32 count = 0;
    for (QStringList* list :
         {&s.lstFilename, &s.lstMusic, &s.lstSpeaKer[0], &s.lstSpeaKer[1], &s.lstSpeaKer[2]}) {
        // An unreadable count keeps the previous one; as count starts at 0, the first list then
        // reads one entry.
        if (const std::optional<qint32> c = whole(in.next())) count = *c;
        for (qint32 i = 0; i <= count; ++i) {
            const std::optional<QByteArray> v = in.next();
            if (!v) break; // the end of the file ends the list
            // Entries past the cap are still read and dropped so the values after the list stay in
            // place.
            if (list->size() < MaxListEntries) list->append(QString::fromUtf8(*v));
        }
    }
    const std::optional<QByteArray> flags = in.next();
    const std::optional<qint32> volume = whole(in.next());
    const std::optional<qint32> playMusic = whole(in.next());
    const std::optional<qint32> version = whole(in.next());
    const std::optional<qint32> join = whole(in.next());

    // A volume outside 0..2000 keeps the current setting.
    if (volume && *volume >= 0 && *volume <= 2000) s.HSVolume = *volume;
    if (flags) {
        for (int i = 0; i < 3; ++i)
            setCheck(s.chkLanguage[size_t(i)], whole(QByteArray("0") + flags->mid(i, 1)));
    }
    setCheck(s.chkPlayMusic, playMusic);
    setCheck(s.chkVersion, version);
    setCheck(s.chkJoinNumber, join);
}

} // namespace voice
