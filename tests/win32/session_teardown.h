#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/saver_basics.h"
#include "win32_test_support.h"
#include "windows/saver_session.h"

namespace drellow::test {

// Serves this thread's messages for up to 2 s while the engine's thread ends: its last frame may
// wait on our thread. Whether it ended.
inline bool WaitForEngine(const EngineRef& engine) {
  return WaitFor([&] { return engine.WaitFinished(0); }, 2000);
}

// Ends a session the way the saver does. Every engine must finish before its canvas goes with the
// forms, and the system's screen-saver flag is cleared for the next test.
inline void EndSession(std::unique_ptr<SaverSession>& saver, const std::vector<EngineRef>& engines) {
  if (!saver->Closed()) saver->Close();
  for (const EngineRef& engine : engines) EXPECT_TRUE(WaitForEngine(engine));
  saver.reset();
  SetScreenSaverRunning(false);
}

}  // namespace drellow::test
