#pragma once

#include <windows.h>

namespace drellow {

// ModeConfigure and ModeConfigureChild: the configuration dialog; returns when it has closed.
// `owner` (null for none) owns the dialog and is kept disabled while it is open.
void RunConfigDialog(HWND owner);

}  // namespace drellow
