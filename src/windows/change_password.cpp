#include "windows/change_password.h"

namespace drellow {

void RunChangePassword() {}

}  // namespace drellow
