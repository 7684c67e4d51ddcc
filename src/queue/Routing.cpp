/*
 * Answers questions about the key and counter queues and moves waiting numbers between them.
 * Searches scan slots 1 to 999. The pull functions walk the group lists through forKeysListing and
 * call MoveKeyToCounter, which refuses while CounterHasUnfinished reports the counter busy.
 * SortKeyQueue reorders one key's waiting slots by sortValue.
 */
#include "queue/Routing.h"

#include <optional>
#include <utility>

namespace queue {

namespace {

bool hasCounterQueue(int counter) {
    return counter >= 1 && counter <= CounterCount;
}
bool hasKeyQueue(int key) {
    return key >= 1 && key <= KeyCount;
}

// 0 means no waiting slot, because slots start at 1.
int firstWaiting(const NumQueue& nq) {
    for (int s = 1; s <= SlotCount; ++s)
        if (nq.Status[s] == StatusWaiting) return s;
    return 0;
}

// Any status other than empty (0) and done (4) counts, so both waiting and called keep a counter
// busy.
bool unfinished(quint8 status) {
    return status != StatusEmpty && status != StatusDone;
}

// Walks keys 1..20 in order; for each whose list (as `listOf` gives it)
// names the counter, calls `step(key)` until it returns true.
template <class ListOf, class Step> void forKeysListing(int counter, ListOf listOf, Step step) {
    for (int key = 1; key <= GroupKeyCount; ++key)
        if (listsCounter(listOf(key), counter) && step(key)) return;
}

// Stops at the first listing key that has a waiting number. found holds the last checked key's
// answer, so it is 1 only when one of them had a number.
int waitingIn(const Queues& q, int counter, auto listOf) {
    int found = 0;
    forKeysListing(counter, listOf, [&](int key) { return (found = KeyHasWaiting(q, key)) == 1; });
    return found;
}

int pullBy(Queues& q, int counter, auto listOf) {
    int moved = 0;
    // Every listing key is tried; once one has moved a number the counter is
    // busy and the later ones refuse.
    forKeysListing(counter, listOf, [&](int key) {
        if (MoveKeyToCounter(q, key, counter) == 1) moved = 1;
        return false;
    });
    return moved;
}

} // namespace

int FirstWaitingAtCounter(const Queues& q, int counter) {
    return hasCounterQueue(counter) ? firstWaiting(q.CounterQueue[counter]) : 0;
}

int FirstWaitingInKey(const Queues& q, int key) {
    return hasKeyQueue(key) ? firstWaiting(q.KeyQueue[key]) : 0;
}

// Only done slots are skipped; empty slots are compared too.
int FindNumberAtCounter(const Queues& q, int counter, const QByteArray& number) {
    if (!hasCounterQueue(counter)) return 0;
    const NumQueue& nq = q.CounterQueue[counter];
    for (int s = 1; s <= SlotCount; ++s)
        if (nq.Status[s] != StatusDone && nq.Num[s].bytes() == number) return s;
    return 0;
}

// A counter without a queue answers 1, so MoveKeyToCounter treats it as busy and moves nothing to
// it.
int CounterHasUnfinished(const Queues& q, int counter) {
    if (!hasCounterQueue(counter)) return 1;
    const NumQueue& nq = q.CounterQueue[counter];
    for (int s = 1; s <= SlotCount; ++s)
        if (unfinished(nq.Status[s])) return 1;
    return 0;
}

// The scan goes on past the first hit so that every called slot is closed; result only records
// whether any was.
int CloseCalledAtCounter(Queues& q, int counter) {
    if (!hasCounterQueue(counter)) return 1;
    NumQueue& nq = q.CounterQueue[counter];
    int result = 1;
    for (int s = 1; s <= SlotCount; ++s) {
        if (nq.Status[s] == StatusCalled) {
            nq.Status[s] = StatusDone;
            result = 0;
        }
    }
    return result;
}

int KeyHasWaiting(const Queues& q, int key) {
    return FirstWaitingInKey(q, key) != 0 ? 1 : 0;
}

int WaitingInPrimaryGroups(const Queues& q, const GroupSettings& groups, int counter) {
    return waitingIn(q, counter, [&](int key) { return groups.primaryGroup(key); });
}

int WaitingInSecondGroups(const Queues& q, const GroupSettings& groups, int counter) {
    return waitingIn(q, counter, [&](int key) { return groups.secondGroup(key); });
}

// The busy check comes first, so a busy counter leaves the key's number waiting. A key without a
// queue gives slot 0 and also refuses.
int MoveKeyToCounter(Queues& q, int key, int counter) {
    if (CounterHasUnfinished(q, counter) == 1) return 0;
    const int slot = FirstWaitingInKey(q, key);
    if (slot == 0) return 0;
    NumQueue& kq = q.KeyQueue[key];
    const QByteArray number = kq.Num[slot].bytes();
    // The key slot is marked done, not cleared, so its Num stays in place.
    kq.Status[slot] = StatusDone;
    q.CounterQueue[counter].append(number, StatusWaiting);
    return 1;
}

// Every listing group is tried, but after the first move the counter is busy, so later tries
// return 0. A print key without a queue, such as 9, moves nothing.
int PullByDirectGroup(Queues& q, const GroupSettings& groups, int counter) {
    int moved = 0;
    for (int g = 1; g <= TransferGroupCount; ++g)
        if (listsCounter(groups.transferGroup(g), counter) &&
            MoveKeyToCounter(q, groups.printKey(g), counter) == 1)
            moved = 1;
    return moved;
}

int PullByPrimaryGroup(Queues& q, const GroupSettings& groups, int counter) {
    return pullBy(q, counter, [&](int key) { return groups.primaryGroup(key); });
}

int PullBySecondGroup(Queues& q, const GroupSettings& groups, int counter) {
    return pullBy(q, counter, [&](int key) { return groups.secondGroup(key); });
}

void AppendToKeyQueue(Queues& q, int key, const QByteArray& number) {
    if (!hasKeyQueue(key)) return;
    q.KeyQueue[key].append(number, StatusWaiting);
}

// For example, '1125' reads 125 with width 3 and 1125 with width 4, while '12a ' gives 0, as does
// an empty number.
int sortValue(const QByteArray& num, int width) {
    // The same reading as wholeNumber, on at most four bytes and without copying.
    qsizetype from = width == 3 ? 1 : 0;
    qsizetype to = qMin<qsizetype>(num.size(), 4);
    while (from < to && num[from] == ' ')
        ++from;
    while (to > from && num[to - 1] == ' ')
        --to;
    int value = 0;
    for (qsizetype i = from; i < to; ++i) {
        if (num[i] < '0' || num[i] > '9') return 0;
        value = value * 10 + (num[i] - '0');
    }
    return value;
}

// Pass i compares slot i with each later waiting slot and swaps when slot i's value is larger. For
// example, waiting 0012 in slot 1 and 0007 in slot 5 swap, leaving 0007 in slot 1.
void SortKeyQueue(Queues& q, const GroupSettings& groups, int key) {
    if (!hasKeyQueue(key)) return;
    NumQueue& kq = q.KeyQueue[key];
    // The width is asked for at the first pair of waiting slots, so a queue
    // with fewer than two waiting numbers never touches the settings.
    std::optional<int> width;
    for (int i = 1; i <= SlotCount - 1; ++i) {
        for (int j = i + 1; j <= SlotCount; ++j) {
            if (kq.Status[i] != StatusWaiting || kq.Status[j] != StatusWaiting) continue;
            if (!width) width = groups.sortWidth();
            const int vi = sortValue(kq.Num[i].bytes(), *width);
            const int vj = sortValue(kq.Num[j].bytes(), *width);
            if (vi > vj && vi != 0 && vj != 0) {
                std::swap(kq.Num[i], kq.Num[j]);
                std::swap(kq.Status[i], kq.Status[j]);
                std::swap(kq.Time[i], kq.Time[j]);
                std::swap(kq.Dur[i], kq.Dur[j]);
            }
        }
    }
}

} // namespace queue
