#include <gtest/gtest.h>

#include "lookup/result.h"

using lookup::Answer;
using lookup::LookupResult;

TEST(ResultBytes, HoldExactlyOneLineInEitherForm) {
  struct Case {
    Answer answer;
    const char* path;
    const char* bytes;
  } cases[] = {
      {Answer::Path, "C:\\FILES\\", "C:\\FILES\\\r\r\n"},
      {Answer::NoMatch, "", "No matches\r\n"},
      {Answer::BadIndex, "", "No matches\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lookup::TextModeBytes(lookup::ResultLine(LookupResult{c.answer, c.path})), c.bytes) << c.path;
  }
  const std::string longest(64, 'P');
  EXPECT_EQ(lookup::TextModeBytes(lookup::ResultLine(LookupResult{Answer::Path, longest})), longest + "\r\r\n");
}

TEST(TextModeBytes, TurnsEveryLineFeedIntoCrLf) {
  EXPECT_EQ(lookup::TextModeBytes(""), "");
  EXPECT_EQ(lookup::TextModeBytes("a\nb\n\n"), "a\r\nb\r\n\r\n");
  EXPECT_EQ(lookup::TextModeBytes("\r\r"), "\r\r");
}
