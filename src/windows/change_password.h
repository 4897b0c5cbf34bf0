#pragma once

namespace drellow {

// ModeChangePassword: hands the screen-saver password change to the system's password service.
void RunChangePassword();

}  // namespace drellow
