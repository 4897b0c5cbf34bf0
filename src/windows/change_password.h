#pragma once

#include <windows.h>

namespace drellow {

// ModeChangePassword: hands the screen-saver password change to the system's password service,
// whose dialog `parent` owns.
void RunChangePassword(HWND parent);

}  // namespace drellow
