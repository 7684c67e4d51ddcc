#pragma once

#include "queue/NumQueue.h"

#include <QByteArray>
#include <QList>

namespace tickets {

// One line of the served-number list, 33 characters: the number, "--", the
// time stamp (20), "---", the service seconds (4). A time or duration never
// set shows as spaces.
QByteArray servedItem(const queue::NumQueue& q, int slot);

// A slot is listed when its number is neither "0000" nor blank, whatever its state.
bool isListed(const QByteArray& num);

// The list of one counter: an item for every listed slot 1..999, in slot order.
QList<QByteArray> servedItems(const queue::NumQueue& q);

} // namespace tickets
