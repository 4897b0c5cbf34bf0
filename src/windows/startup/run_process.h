#pragma once

#include "windows/startup/command_line.h"

namespace drellow {

// The process after its command line has been read: runs the activity for the decision and
// returns the exit code. Whatever escapes the activity is shown in one error box, after the cursor
// count, the screen-saver flag and the owner window have been put back as they were before it; the
// exit code is then 1. A failure box shown by an engine's thread ends the process with its code.
int RunProcess(const StartDecision& decision, const Activities& activities);

}  // namespace drellow
