// The engine's time-outs in tests: short, so that failures show in seconds.
#pragma once

namespace dvrengine::testing {

inline constexpr int kTestConnectMs = 1000;
inline constexpr int kTestRequestMs = 1500;

}  // namespace dvrengine::testing
