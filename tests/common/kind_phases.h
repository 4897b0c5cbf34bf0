#pragma once

#include <cstdint>

#include "engine/saver_thread.h"

namespace drellow::test {

// Every paint kind with the flash phases that matter to it.
struct KindPhase {
  std::uint8_t kind;
  bool flash;
};
inline constexpr KindPhase KindPhases[] = {{pkBlank, false}, {pkFaded, false}, {pkTrail, false},
                                           {pkHead, false},  {pkHead, true},   {pkShock, false},
                                           {pkShockErase, false}, {pkClock, false},
                                           {pkClockMargin, false}};

}  // namespace drellow::test
