// LiveSearchBroadcast: the engine's search for devices on the local network.
#pragma once

namespace onwatch {

class LibraryState;

// The two host values go to the engine unchanged. 1 when the engine did it, else 0.
int SearchBroadcast(const LibraryState& state, void* first, void* second);

}  // namespace onwatch
