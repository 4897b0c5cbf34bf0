#pragma once

namespace drellow {

// ModeConfigure and ModeConfigureChild: the configuration dialog; returns when it has closed.
void RunConfigDialog();

}  // namespace drellow
