#pragma once

// The layer shell's generated client code. Its get_layer_surface request names a parameter
// `namespace`, a keyword of C++, so the header is read with that word renamed.
#include <wayland-client.h>

#include "xdg-shell-client-protocol.h"

// NOLINTNEXTLINE(cppcoreguidelines-macro-usage)
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
