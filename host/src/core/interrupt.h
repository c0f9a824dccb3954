// Ctrl-C and SIGTERM while dvrview runs: the first one is noted, every wait
// of the host looks at it and ends what it was doing, so that children are
// stopped and the libraries closed; a second one ends the program at once.
#pragma once

namespace dvrview {

void WatchInterrupts();
bool Interrupted();

}  // namespace dvrview
