// Texts and the dialect's LIKE patterns, with whether each pattern matches:
// what the pattern matcher and both back ends' statements must all agree on.
#pragma once

namespace ledgerly::testing {

struct LikeCase {
  const char* pattern;
  const char* text;
  bool matches;
};

inline constexpr LikeCase kLikeCases[] = {
    {"abc%", "ABCdef", true},
    {"abc%", "xabc", false},
    {"a_c", "abc", true},
    {"a_c", "ac", false},
    {"%", "", true},
    {"", "", true},
    {"", "a", false},
    {"a[%]b", "a%b", true},
    {"a[%]b", "axb", false},
    {"[a-c]x", "Bx", true},
    {"[!a-c]x", "dx", true},
    {"[!a-c]x", "ax", false},
    {"a[_]%", "a_1", true},
    {"a[_]%", "ab1", false},
    {"[[]x", "[x", true},
    {"100%%", "100", true},
    {"%a%b%c%", "xxaxxbxxc", true},
    {"%a%b%c%", "xxaxxcxxb", false},
    {"_", "\xC3\xA9", true},
    {"__", "\xC3\xA9", false},
    {"a[b", "a[b", true},
    {"[]]", "]", true},
    {"%x", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaay", false},
    // Characters that mean something to the server's regular expressions.
    {"a.c", "abc", false},
    {"(a|b)*", "(a|b)*", true},
    {"^$\\d", "^$\\d", true},
    {"x{2}", "xx", false},
};

}  // namespace ledgerly::testing
