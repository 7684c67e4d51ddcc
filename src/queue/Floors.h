#pragma once

#include <QString>

#include <array>
#include <optional>

namespace queue {

constexpr int FloorBoxCount = 44; // floor boxes, counters 1..44

// The floor of each counter as the engine reads it for the spoken call:
// the text of the counter's floor box at the moment of the call (0 to 2
// characters, empty for no floor).
class Floors {
public:
    virtual ~Floors() = default;
    // The floor text of counter 1..44; nothing for any other counter (there
    // is no box to read, so the look-up fails).
    virtual std::optional<QString> floorText(int counter) const = 0;
};

// Floors as plain data, all empty to start with.
class PlainFloors : public Floors {
public:
    std::array<QString, FloorBoxCount> floors; // index counter - 1

    std::optional<QString> floorText(int counter) const override {
        if (counter < 1 || counter > FloorBoxCount) return std::nullopt;
        return floors[std::size_t(counter - 1)];
    }
};

} // namespace queue
