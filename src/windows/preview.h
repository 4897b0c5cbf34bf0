#pragma once

#include <windows.h>

#include "engine/saver_basics.h"
#include "platform/drawing_surface.h"

namespace drellow {

// One preview per process, so its run state lives here. PreviewRect is (0, 0, width, height) of
// ParentWindow's outer rectangle, read once at the start of a run; PreviewEngine is the engine of
// the run, empty when none was started.
extern Rect PreviewRect;
extern EngineRef PreviewEngine;

// ModePreview: the rain in a child window of ParentWindow until that child is closed or destroyed.
// Returns at once, starting nothing, when ParentWindow names no window or the child cannot be made.
void RunPreview();

LRESULT CALLBACK PreviewWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace drellow
