// The two back ends of the log, as the parameter of the tests that run on
// both: the encrypted file, and a log on the test server (test_server.h).
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace ledgerly::testing {

enum class BackEnd { kFile, kServer };

inline std::string BackEndName(const ::testing::TestParamInfo<BackEnd>& info) {
  return info.param == BackEnd::kFile ? "File" : "Server";
}

#define LEDGERLY_ON_BOTH_BACK_ENDS(Suite)                                                                  \
  INSTANTIATE_TEST_SUITE_P(BackEnds, Suite,                                                                \
                           ::testing::Values(::ledgerly::testing::BackEnd::kFile,                           \
                                             ::ledgerly::testing::BackEnd::kServer),                        \
                           ::ledgerly::testing::BackEndName)

}  // namespace ledgerly::testing
