#include "windows/preview.h"

namespace drellow {

void RunPreview() {}

}  // namespace drellow
