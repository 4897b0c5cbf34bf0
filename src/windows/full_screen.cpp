#include "windows/full_screen.h"

namespace drellow {

void RunFullScreen() {}

}  // namespace drellow
