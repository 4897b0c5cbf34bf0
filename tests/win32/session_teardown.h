#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/saver_basics.h"
#include "win32_test_support.h"
#include "windows/saver_session.h"

namespace drellow::test {

// Ends a session the way the saver does. Every engine must finish before its canvas goes with the
// forms, and the system's screen-saver flag is cleared for the next test.
inline void EndSession(std::unique_ptr<SaverSession>& saver, const std::vector<EngineRef>& engines) {
  if (!saver->Closed()) saver->Close();
  for (const EngineRef& engine : engines) {
    for (int i = 0; i < 100 && !engine.WaitFinished(0); ++i) PumpFor(20);
    EXPECT_TRUE(engine.WaitFinished(0));
  }
  saver.reset();
  SetScreenSaverRunning(false);
}

}  // namespace drellow::test
