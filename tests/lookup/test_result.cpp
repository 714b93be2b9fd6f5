/*
 * Checks that each lookup answer becomes exactly one line once TextModeBytes adds a "\r" before
 * every "\n", and that no other byte changes.
 */
#include <gtest/gtest.h>

#include "lookup/result.h"

using lookup::Answer;
using lookup::LookupResult;

TEST(ResultBytes, HoldExactlyOneLineInEitherForm) {
  struct Case {
    LookupResult result;
    // A path ends "\r\r\n", so ResultLine itself ends it with "\r\n". NoMatch and BadIndex both
    // give the same "No matches" line.
    std::string bytes;
  } cases[] = {
      {{Answer::Path, "C:\\FILES\\"}, "C:\\FILES\\\r\r\n"},
      {{Answer::Path, std::string(64, 'P')}, std::string(64, 'P') + "\r\r\n"},
      {{Answer::NoMatch, ""}, "No matches\r\n"},
      {{Answer::BadIndex, ""}, "No matches\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(lookup::TextModeBytes(lookup::ResultLine(c.result)), c.bytes) << c.result.path;
}

TEST(TextModeBytes, TurnsEveryLineFeedIntoCrLf) {
  EXPECT_EQ(lookup::TextModeBytes(""), "");
  EXPECT_EQ(lookup::TextModeBytes("a\nb\n\n"), "a\r\nb\r\n\r\n");
  // Carriage returns alone pass through unchanged.
  EXPECT_EQ(lookup::TextModeBytes("\r\r"), "\r\r");
}
