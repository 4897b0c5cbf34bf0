#pragma once

namespace drellow {

// SIGTERM, SIGINT and SIGHUP from now on only make a descriptor readable, so an event loop that
// polls it ends cleanly whatever it was doing when the signal came. Returns that descriptor, or
// -1 when no pipe can be made. Once per process, before any thread starts.
int WatchEndSignals();

// Until this is called nothing polls that descriptor, and a program that waits while it starts
// (for an X server or a compositor that does not answer, say) would outlive the signal: until
// then such a signal ends the process at once, by its default action, as it ends a program that
// catches nothing. Called just before the event loop first polls.
void LoopWatchesEndSignals();

// When one of those signals came, ends the process by it, as if it had never been caught (the
// parent sees "killed by SIGTERM", which xscreensaver's daemon logs as a normal end); returns
// otherwise. `signals` is WatchEndSignals' descriptor. Once everything is cleaned up.
void EndBySignalIfAsked(int signals);

}  // namespace drellow
