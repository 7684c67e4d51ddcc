#pragma once

#include "queue/GroupSettings.h"
#include "queue/Queues.h"

#include <QByteArray>

// How waiting numbers reach the counters: looking into the key and counter
// queues and moving numbers between them by the three kinds of groups.
//
// Only counters 1..4 and keys 1..2 have a queue. Any other counter or key
// (0, keys 3..20 of the group windows, a print key such as 9 or 10) has none:
// nothing waits in it, nothing moves from or to it, nothing is appended or
// sorted. Slots are 1..999, 0 meaning none. Yes/no answers are 1 and 0.
// Every search runs from slot 1 up and stops at the first hit, so numbers are
// served in slot order. Group settings are read at each call, so an edit in an
// open group window counts at once. Nothing here keeps state, shows a message
// or waits.
namespace queue {

// Lowest waiting slot of the counter's queue, 0 when none.
int FirstWaitingAtCounter(const Queues& q, int counter);
// Lowest waiting slot of the key's queue, 0 when none.
int FirstWaitingInKey(const Queues& q, int key);
// Lowest slot whose number equals `number` exactly and that is not done; 0 when none.
int FindNumberAtCounter(const Queues& q, int counter, const QByteArray& number);
// 1 when the counter's queue holds a waiting or called number, else 0;
// 1 for a counter without a queue (it can take nothing).
int CounterHasUnfinished(const Queues& q, int counter);
// Every called number of the counter becomes done (its Dur untouched).
// Note the sense: 0 when it closed at least one, 1 when it closed none or
// the counter has no queue.
int CloseCalledAtCounter(Queues& q, int counter);
// 1 when a number waits in the key's queue.
int KeyHasWaiting(const Queues& q, int key);

// 1 when a key whose primary (second) group lists the counter has a waiting
// number. Transfer groups are never consulted here.
int WaitingInPrimaryGroups(const Queues& q, const GroupSettings& groups, int counter);
int WaitingInSecondGroups(const Queues& q, const GroupSettings& groups, int counter);

// Moves the key's lowest waiting number into the counter's queue as waiting,
// at the counter's write slot (Time and Dur of that slot untouched); the key's
// slot becomes done. Refuses (0) while the counter holds an unfinished number,
// so at most one number ever moves in before the counter calls it.
int MoveKeyToCounter(Queues& q, int key, int counter);

// Tries to move a number into the counter from the keys of the transfer groups
// that list it (groups 1..7 in order, each from its print key), of the primary
// groups that list it, or of the second groups that list it (keys 1..20 in
// order). 1 when a number moved.
int PullByDirectGroup(Queues& q, const GroupSettings& groups, int counter);
int PullByPrimaryGroup(Queues& q, const GroupSettings& groups, int counter);
int PullBySecondGroup(Queues& q, const GroupSettings& groups, int counter);

// Writes `number` (left-aligned in 4 characters) as waiting at the key's write
// slot, whatever that slot held, and moves the write slot on (999 wraps to 1).
// The key's next ticket number moves on with it.
void AppendToKeyQueue(Queues& q, int key, const QByteArray& number);

// Orders the key's waiting numbers by value in the slots they occupy, by an
// exchange sort over every pair i < j of waiting slots; the exchange moves
// Num, Status, Time and Dur together. The value is the number's last three
// digits with the 3-digit width, else all four; a value of 0 (blank, not a
// number) never moves. Other slots stay where they are.
void SortKeyQueue(Queues& q, const GroupSettings& groups, int key);

// The value SortKeyQueue orders a number by, for a width of 3 or 4 digits.
int sortValue(const QByteArray& num, int width);

} // namespace queue
