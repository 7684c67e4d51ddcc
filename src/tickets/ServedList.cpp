/*
 * Lists a counter's served slots as fixed 33-byte items built from the queue's number, time and
 * duration for each slot.
 */
#include "tickets/ServedList.h"

namespace tickets {

namespace {
QByteArray fixed(const QByteArray& text, int width) {
    // Pads with spaces and cuts anything longer, so every field keeps its width.
    return text.leftJustified(width, ' ', true);
}
} // namespace

QByteArray servedItem(const queue::NumQueue& q, int slot) {
    QByteArray item;
    item.reserve(33);
    item += fixed(q.Num[slot].bytes(), 4);
    item += "--";
    item += fixed(q.Time[slot].bytes(), 20);
    item += "---";
    item += fixed(q.Dur[slot].bytes(), 4);
    return item;
}

bool isListed(const QByteArray& num) {
    if (num == "0000") return false;
    // An empty number has no non-space byte, so it is not listed.
    for (char c : num)
        if (c != ' ') return true;
    return false;
}

QList<QByteArray> servedItems(const queue::NumQueue& q) {
    QList<QByteArray> items;
    for (int s = 1; s <= queue::SlotCount; ++s)
        if (isListed(q.Num[s].bytes())) items.append(servedItem(q, s));
    return items;
}

} // namespace tickets
