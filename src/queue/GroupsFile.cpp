#include "queue/GroupsFile.h"

#include "queue/SettingsText.h"

#include <algorithm>
#include <optional>

namespace queue {

namespace {

void writeList(QByteArray& out, const QStringList& items) {
    out += bareLine(int(items.size()) - 1);
    QString text;
    for (const QString& item : items)
        text += twoCharItem(item);
    out += quotedLine(text);
}

// Reads values from the lines in file order; a missing line reads as nothing.
class LineCursor {
public:
    explicit LineCursor(const QList<QByteArray>& lines) : lines_(lines) {}
    const QByteArray* next() { return pos_ < lines_.size() ? &lines_[pos_++] : nullptr; }

    // A list: its head line, then its items line. The list is filled from the
    // head's count, two characters of the items text each (shorter or empty
    // where the text ends early); a missing or unreadable head or a missing
    // items line leaves the list as it was.
    void list(QStringList& items) {
        const QByteArray* headLine = next();
        const QByteArray* itemsLine = next();
        if (!headLine || !itemsLine) return;
        const std::optional<int> head = bareNumber(*headLine);
        if (!head) return;
        const QString text = textValue(*itemsLine);
        QStringList loaded;
        const int count = std::clamp(*head, -1, MaxListItems - 1) + 1;
        for (int j = 0; j < count; ++j) {
            const QString item = text.mid(2 * j, 2);
            loaded.insert(sortedInsertPosition(loaded, item), item);
        }
        items = loaded;
    }
    void text(QString& value) {
        if (const QByteArray* line = next()) value = textValue(*line);
    }
    // A check box: "0" or "1".
    void check(bool& value) {
        const QByteArray* line = next();
        if (!line) return;
        const QString t = textValue(*line).trimmed();
        if (t == u"0") value = false;
        if (t == u"1") value = true;
    }
    // An option button: "True" or "False".
    std::optional<bool> option() {
        const QByteArray* line = next();
        if (!line) return std::nullopt;
        const QString t = textValue(*line).trimmed();
        if (t.compare(u"True", Qt::CaseInsensitive) == 0) return true;
        if (t.compare(u"False", Qt::CaseInsensitive) == 0) return false;
        return std::nullopt;
    }

private:
    const QList<QByteArray>& lines_;
    qsizetype pos_ = 0;
};

} // namespace

qsizetype sortedInsertPosition(const QStringList& items, const QString& item) {
    return std::upper_bound(items.begin(), items.end(), item) - items.begin();
}

QString twoCharItem(const QString& item) {
    return (QStringLiteral("00") + item).right(2);
}

QByteArray writeGroupsFile(const GroupsValues& v) {
    QByteArray out;
    for (const QStringList& l : v.cboTables)
        writeList(out, l);
    for (const QStringList& l : v.cboDirect)
        writeList(out, l);
    for (const QStringList& l : v.cboDR)
        writeList(out, l);
    for (const auto* texts : {&v.txtNumInDirect, &v.txtTable, &v.txtKeyMap})
        for (const QString& t : *texts)
            out += quotedLine(t);
    out += quotedLine(v.chkDirect ? QStringLiteral("1") : QStringLiteral("0"));
    out += quotedLine(v.chkSort ? QStringLiteral("1") : QStringLiteral("0"));
    for (bool selected : v.optLenNum)
        out += quotedLine(selected ? QStringLiteral("True") : QStringLiteral("False"));
    return out;
}

QByteArray writeSecondGroupsFile(const SecondGroupsValues& v) {
    QByteArray out;
    for (const QStringList& l : v.cboTables)
        writeList(out, l);
    return out;
}

GroupsValues readGroupsFile(const QList<QByteArray>& lines) {
    GroupsValues v;
    LineCursor in(lines);
    for (QStringList& l : v.cboTables)
        in.list(l);
    for (QStringList& l : v.cboDirect)
        in.list(l);
    for (QStringList& l : v.cboDR)
        in.list(l);
    for (auto* texts : {&v.txtNumInDirect, &v.txtTable, &v.txtKeyMap})
        for (QString& t : *texts)
            in.text(t);
    in.check(v.chkDirect);
    in.check(v.chkSort);
    // The two options are one choice: selecting the second clears the first.
    if (const std::optional<bool> first = in.option()) v.optLenNum[0] = *first;
    if (const std::optional<bool> second = in.option()) {
        v.optLenNum[1] = *second;
        if (*second) v.optLenNum[0] = false;
    }
    return v;
}

SecondGroupsValues readSecondGroupsFile(const QList<QByteArray>& lines) {
    SecondGroupsValues v;
    LineCursor in(lines);
    for (QStringList& l : v.cboTables)
        in.list(l);
    return v;
}

} // namespace queue
