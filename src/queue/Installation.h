#pragma once

namespace queue {

// The installation the station drives: four counter keypads (bus addresses
// 1 to 4) and two service keys with a queue each. Everything that counts
// counters or keys takes its number from here.
constexpr int CounterCount = 4;
constexpr int KeyCount = 2;

} // namespace queue
