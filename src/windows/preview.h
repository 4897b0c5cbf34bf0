#pragma once

namespace drellow {

// ModePreview: the rain in a child window of ParentWindow until that child is closed or destroyed.
void RunPreview();

}  // namespace drellow
