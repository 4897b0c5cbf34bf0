#include "engine/random.h"

#include <chrono>

namespace drellow {

std::uint32_t RandSeed = 0;

int Random(int n) {
  RandSeed = RandSeed * 134775813u + 1u;
  return static_cast<int>((static_cast<std::uint64_t>(RandSeed) *
                           static_cast<std::uint64_t>(static_cast<std::uint32_t>(n))) >>
                          32);
}

std::uint32_t MillisecondsOfDayUtc() {
  using namespace std::chrono;
  const auto now = system_clock::now().time_since_epoch();
  const auto ms = duration_cast<milliseconds>(now).count() % (24LL * 60 * 60 * 1000);
  return static_cast<std::uint32_t>(ms);
}

void Randomize(std::uint32_t millisecondsOfDay) { RandSeed = millisecondsOfDay; }

void Randomize() { Randomize(MillisecondsOfDayUtc()); }

}  // namespace drellow
