#pragma once

#include <cstdint>

namespace drellow {

// The process's one pseudo-random generator: a linear congruential sequence whose draws every
// random decision of the engine takes, in a fixed order.
extern std::uint32_t RandSeed;

// An integer in [0, n) for n >= 1, 0 for n = 0; always advances the seed once.
int Random(int n);
// Seeds from the UTC time of day in milliseconds.
void Randomize();
void Randomize(std::uint32_t millisecondsOfDay);
std::uint32_t MillisecondsOfDayUtc();

}  // namespace drellow
