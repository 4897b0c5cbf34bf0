#pragma once

#include <windows.h>

#include <functional>

#include "engine/engine_display.h"
#include "engine/saver_basics.h"
#include "platform/drawing_surface.h"

namespace drellow {

// One preview per process, so its run state lives here. PreviewRect is (0, 0, width, height) of
// the host's outer rectangle, read once at the start of a run; PreviewEngine is the engine of
// the run, empty when none was started.
extern Rect PreviewRect;
extern EngineRef PreviewEngine;

// Starts an engine on the preview's surface, laid out for the preview on the host's monitor.
using PreviewEngineStarter = std::function<EngineRef(DrawingSurface* surface, const Rect& area,
                                                     const EngineDisplay& display)>;

// ModePreview: the rain in a child window of `host` until that child is closed or destroyed.
// Returns at once, starting nothing, when `host` names no window or the child cannot be made.
// The rain rests while nobody can see the host: while it or a window it sits in is hidden or
// minimised. Tests pass their own engine.
void RunPreview(HWND host, const PreviewEngineStarter& startEngine);
// The same with the rain engine over the settings store, timing its frames when DRELLOW_STATS
// names a file.
void RunPreview(HWND host);

LRESULT CALLBACK PreviewWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace drellow
