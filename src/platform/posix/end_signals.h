#pragma once

namespace drellow {

// SIGTERM, SIGINT and SIGHUP from now on only make a descriptor readable, so an event loop that
// polls it ends cleanly whatever it was doing when the signal came. Returns that descriptor, or
// -1 when no pipe can be made. Once per process, before any thread starts.
int WatchEndSignals();

// When one of those signals came, ends the process by it, as if it had never been caught (the
// parent sees "killed by SIGTERM", which xscreensaver's daemon logs as a normal end); returns
// otherwise. `signals` is WatchEndSignals' descriptor. Once everything is cleaned up.
void EndBySignalIfAsked(int signals);

}  // namespace drellow
