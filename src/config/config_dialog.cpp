#include "config/config_dialog.h"

namespace drellow {

void RunConfigDialog() {}

}  // namespace drellow
