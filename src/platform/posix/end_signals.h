#pragma once

namespace drellow {

// SIGTERM, SIGINT and SIGHUP from now on only make a descriptor readable, so an event loop that
// polls it ends cleanly whatever it was doing when the signal came. Returns that descriptor, or
// -1 when no pipe can be made. Once per process, before any thread starts.
int WatchEndSignals();

}  // namespace drellow
