// The engine's time-outs, as every connection reads them.
#pragma once

namespace dvrengine {

struct Timeouts {
  long connectMs = 3000;  // reaching a device
  long requestMs = 5000;  // a whole answer; a stream's longest silence; a discovery wait
};

}  // namespace dvrengine
