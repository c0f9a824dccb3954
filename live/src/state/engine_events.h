// What the engine reports through its error and status callback: connection
// losses (codes -1, -2, -5), warnings (-3, -4) and event notices (-6).
#pragma once

namespace onwatch {

class LibraryState;

inline constexpr long kEngineLost = -1;
inline constexpr long kEngineLostResetOption = -2;
inline constexpr long kEngineWarning = -3;
inline constexpr long kEngineNotice = -4;
inline constexpr long kEngineLostOther = -5;
inline constexpr long kEngineEventNotice = -6;

// Engine thread. text: the address of a NUL-terminated status text, or 0.
void HandleEngineEvent(LibraryState& state, long session, long code, long text);

}  // namespace onwatch
