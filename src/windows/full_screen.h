#pragma once

namespace drellow {

// ModeSaver: the full-screen saver form and its message loop; returns when the form has closed.
void RunFullScreen();

}  // namespace drellow
