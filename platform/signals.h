// The signals that ask a console program to stop (Ctrl+C, a hang-up, a
// polite kill), caught for a stretch of work that must be ended cleanly:
// the program notes the request, finishes what it must leave tidy, and then
// ends by the same signal, so its caller sees why it stopped.
#pragma once

namespace plat {

// From now on SIGINT, SIGTERM and SIGHUP are only noted.
void CatchStopSignals();

// The signal noted since CatchStopSignals, or 0.
int StopSignal();

// Back to the default handling of the three (a noted one stays noted).
void ReleaseStopSignals();

// Ends the program by signal sig, as if it had never been caught.
[[noreturn]] void EndBySignal(int sig);

}  // namespace plat
