// The entry point of every GoogleTest program that dvr_test builds.
//
// One program holds the tests of several ctest tests: those of one folder that
// link the same libraries are compiled together, which saves compiling and
// linking the test framework again for each. A ctest test still runs in a
// process of its own and runs only its own cases, named by the files that
// define them: the program is started as
//
//   program --dvr_test_source=/abs/a_test.cpp --dvr_test_source=/abs/b_test.cpp [gtest flags]
//
// and every case defined elsewhere is left out. Without such an argument the
// program runs all of its cases, as a plain GoogleTest main would.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

namespace {

constexpr char kSourceFlag[] = "--dvr_test_source=";

std::string Normal(const char* path) { return std::filesystem::path(path).lexically_normal().string(); }

// Removes the --dvr_test_source arguments from argv and returns their files.
std::set<std::string> TakeSources(int& argc, char** argv) {
  std::set<std::string> sources;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], kSourceFlag, sizeof kSourceFlag - 1) == 0) {
      sources.insert(Normal(argv[i] + sizeof kSourceFlag - 1));
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  argv[argc] = nullptr;
  return sources;
}

// Narrows the filter the command line gave (by default every case) to the
// cases defined in `sources`, by adding the others as negative patterns: a
// whole suite as "Suite.*" where none of its cases is ours. Returns how many
// cases the sources define.
int KeepOnlyCasesOf(const std::set<std::string>& sources) {
  const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
  std::string others;
  auto exclude = [&others](const std::string& pattern) { others += (others.empty() ? "" : ":") + pattern; };
  int defined = 0;
  for (int s = 0; s < unit.total_test_suite_count(); ++s) {
    const testing::TestSuite& suite = *unit.GetTestSuite(s);
    std::string foreign;
    int ours = 0;
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const testing::TestInfo& info = *suite.GetTestInfo(t);
      if (sources.count(Normal(info.file())) != 0) {
        ++ours;
      } else {
        foreign += std::string(foreign.empty() ? "" : ":") + suite.name() + "." + info.name();
      }
    }
    if (ours == 0) {
      exclude(std::string(suite.name()) + ".*");
    } else if (!foreign.empty()) {
      exclude(foreign);
    }
    defined += ours;
  }
  if (!others.empty()) {
    std::string filter = GTEST_FLAG_GET(filter);
    // A filter has at most one '-': the patterns after it exclude.
    filter += filter.find('-') == std::string::npos ? "-" : ":";
    GTEST_FLAG_SET(filter, filter + others);
  }
  return defined;
}

}  // namespace

int main(int argc, char** argv) {
  const std::set<std::string> sources = TakeSources(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  // A test whose files define no case would pass without testing anything:
  // a file list that no longer matches the program must fail loudly.
  if (!sources.empty() && KeepOnlyCasesOf(sources) == 0) {
    std::fprintf(stderr, "none of the --dvr_test_source files defines a test case in this program\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
