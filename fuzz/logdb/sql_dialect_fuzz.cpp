// Fuzzes the statement dialect: the translator over any text, and the LIKE
// matcher. Input: the statement; for the matcher, the bytes before the first
// NUL are the pattern and the rest the text.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/common/fuzz_file.h"
#include "logdb/tests/support/example_catalog.h"
#include "logdb/sql/dialect_translator.h"
#include "logdb/sql/like_pattern.h"
#include "logdb/sql/sql_literals.h"
#include "logdb/sql/sql_tokenizer.h"

namespace {

// Aborts rather than returning an error, so the fuzzer records the input as a crash; the message
// goes to stderr first.
void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // A refused statement is a valid outcome and skips these checks; the matcher below still runs.
  if (std::optional<ledgerly::Translation> translation =
          ledgerly::TranslateStatement(input, ledgerly::testing::ExampleCatalog())) {
    Require(!translation->sql.empty(), "a translation is not empty");
    Require(ledgerly::Tokenize(translation->sql).has_value(), "a translation tokenizes");
    // The output is fed back as input, so it must itself be accepted and come out unchanged.
    std::optional<ledgerly::Translation> again =
        ledgerly::TranslateStatement(translation->sql, ledgerly::testing::ExampleCatalog());
    Require(again && again->sql == translation->sql, "translating a translation changes nothing");
    // Comparing the two flags with != demands both or neither: a table without its query fails,
    // and so does a query without a table.
    Require(translation->singleTable.has_value() != translation->sqlWithRowIdentity.empty(),
            "a single table comes with its row identity query");
    Require(translation->countSql.empty() || ledgerly::Tokenize(translation->countSql).has_value(),
            "a count statement tokenizes");
  }

  const size_t split = input.find('\0');
  const std::string_view pattern = input.substr(0, split);
  // Without a NUL, split is npos and split + 1 would wrap to 0, making the whole input the text as
  // well.
  const std::string_view text = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  // Arbitrary patterns have no known answer, so these two results are dropped.
  ledgerly::LikeMatches(pattern, text);
  ledgerly::LikeMatches(pattern, text, '\\');
  Require(ledgerly::LikeMatches("%", text), "% matches everything");
  // Here the pattern bytes are a literal prefix: "a%" with text "bc" must match "a%bc".
  Require(ledgerly::LikeMatches(ledgerly::LikePrefixPattern(pattern), std::string(pattern) + std::string(text)),
          "a prefix pattern matches every text that begins with the prefix");
  return 0;
}
