#pragma once

#include <QtGlobal>

#include <array>
#include <stdexcept>

namespace queue {

// A fixed array indexed from 1 to N, as the queues and their slots are numbered.
// An index outside 1..N throws std::out_of_range rather than touching memory
// that is not ours; the frame dispatch ends a failing handler quietly.
template <typename T, int N> class OneBased {
public:
    static constexpr int size() { return N; }

    T& operator[](int i) { return items_[check(i)]; }
    const T& operator[](int i) const { return items_[check(i)]; }

    bool operator==(const OneBased&) const = default;

private:
    static int check(int i) {
        if (i < 1 || i > N) throw std::out_of_range("index outside the array");
        return i - 1;
    }

    std::array<T, N> items_{};
};

} // namespace queue
