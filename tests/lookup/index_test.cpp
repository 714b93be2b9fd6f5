#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <vector>

#include "index_builder.h"
#include "lookup/index.h"

using lookup::Answer;
using lookup::FindFilePath;
using lookup::FindLetterRange;
using lookup::IndexHeader;
using lookup::MakeSearchKey;
using lookup_test::IndexBuilder;

namespace {

// Ten names: two below 'A', three 'A' names, none for 'B', two 'C', and
// from 'D' on everything else; letter words A = 2, B = 2, C = 5, D to Z = 7.
std::string WorkedExample() {
  std::array<std::uint16_t, 26> letters{};
  letters.fill(7);
  letters[0] = 2;
  letters[1] = 2;
  letters[2] = 5;
  return IndexBuilder()
      .Letters(letters)
      .Name("1STPART", "ZIP", 0)
      .Name("2NDPART", "ZIP", 1)
      .Name("ALPHA", "ZIP", 2)
      .Name(std::string("ARC\0WXYZ", 8), std::string("ZI\0", 3), 2)
      .Name("AARDVARK", "TXT", 3)
      .Name("CAT", "ZIP", 3)
      .Name("CAT", "ZIP", 4)
      .Name("DOG", "ZIP", 5)
      .Name("README", "", 6)
      .Name("_NOTE", "TXT", lookup::NO_PATH)
      .Path("C:\\PART1\\")
      .Path("C:\\PART2\\")
      .Path("D:\\ALPHA\\")
      .Path("D:\\CATS\\")
      .Path("D:\\CATS2\\")
      .Path("E:\\DOGS\\")
      .Path(std::string(64, 'R'))
      .Bytes();
}

IndexHeader Header(std::uint16_t n, const std::array<std::uint16_t, 26>& letters) {
  IndexHeader h;
  h.words[0] = n;
  for (std::size_t k = 0; k < 26; ++k) h.words[k + 1] = letters[k];
  return h;
}

lookup::LookupResult Find(const std::string& index, std::string_view name) {
  std::istringstream in(index);
  return FindFilePath(in, name);
}

std::string Show(Answer a) {
  switch (a) {
    case Answer::Path: return "Path";
    case Answer::NoMatch: return "NoMatch";
    case Answer::BadIndex: return "BadIndex";
  }
  return "?";
}

}  // namespace

TEST(MakeSearchKey, FillsNameAndExtension) {
  struct Case {
    const char* name;
    const char* key;
  } cases[] = {
      {"FILE.ZIP", "FILE    .ZIP"},
      {"README", "README  .   "},
      {"README.", "README  .   "},
      {"readme", "readme  .   "},  // letters keep their case
      {"FILE.ZIPX", "FILE    .ZIP"},
      {".PROFILE", "        .PRO"},
      {"A.B.C", "A       .B.C"},
      {"", "        .   "},
      {"ABCDEFGH.ZIP", "ABCDEFGH.ZIP"},
      // Longer than 8 before the dot: cut at 8, extension still after the dot.
      {"VERYLONGNAME.ZIP", "VERYLONG.ZIP"},
      {"ABCDEFGHI", "ABCDEFGH.   "},
      {"ABCDEFGHIJ.Z.QQ", "ABCDEFGH.Z.Q"},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeSearchKey(c.name), c.key) << c.name;
}

TEST(FindLetterRange, ChoosesRangeByFirstCharacter) {
  std::array<std::uint16_t, 26> example{};
  example.fill(7);
  example[0] = example[1] = 2;
  example[2] = 5;
  std::array<std::uint16_t, 26> zeros{};
  std::array<std::uint16_t, 26> falling{};  // 'E' starts at 3, 'F' at 1
  falling.fill(1);
  falling[3] = falling[4] = 3;
  std::array<std::uint16_t, 26> huge_zero_range{};
  huge_zero_range.fill(40000);

  struct Case {
    const char* what;
    IndexHeader header;
    char first;
    std::uint16_t start;
    std::int16_t count;
  } cases[] = {
      {"digit: record 0 to the first word not 0", Header(10, example), '1', 0, 2},
      {"letter: up to the first word that differs", Header(10, example), 'A', 2, 3},
      {"letter without names of its own", Header(10, example), 'B', 2, 3},
      {"lower case is upper-cased", Header(10, example), 'c', 5, 2},
      {"no later word differs: up to N", Header(10, example), 'D', 7, 3},
      {"'Z' runs to N", Header(10, example), 'Z', 7, 3},
      {"above 'Z': the 'Z' range", Header(10, example), '_', 7, 3},
      {"backquote lies above 'Z'", Header(10, example), '`', 7, 3},
      {"tilde", Header(10, example), '~', 7, 3},
      {"byte 0x80 and up", Header(10, example), static_cast<char>(0xE9), 7, 3},
      {"'@' lies below 'A'", Header(10, example), '@', 0, 2},
      {"blank lies below 'A'", Header(10, example), ' ', 0, 2},
      {"empty index", Header(0, zeros), '1', 0, 0},
      {"empty index, letter", Header(0, zeros), 'M', 0, 0},
      {"all letter words 0: range 0 is everything", Header(5, zeros), '9', 0, 5},
      {"all letter words 0: a letter runs to N", Header(5, zeros), 'Q', 0, 5},
      {"end below start reads negative", Header(9, falling), 'E', 3, -2},
      {"32768 or more reads negative", Header(40000, zeros), 'A', 0, static_cast<std::int16_t>(40000 - 65536)},
      {"range 0 of 32768 or more", Header(50000, huge_zero_range), '0', 0, static_cast<std::int16_t>(40000 - 65536)},
  };
  for (const auto& c : cases) {
    auto r = FindLetterRange(c.header, c.first);
    EXPECT_EQ(r.first, c.start) << c.what;
    EXPECT_EQ(r.count, c.count) << c.what;
  }
}

TEST(FindFilePath, FindsTheFirstMatchOfTheRange) {
  const std::string index = WorkedExample();
  struct Case {
    const char* name;
    Answer answer;
    std::string path;
  } cases[] = {
      {"1STPART.ZIP", Answer::Path, "C:\\PART1\\"},
      {"2ndpart.zip", Answer::Path, "C:\\PART2\\"},
      {"ALPHA.ZIP", Answer::Path, "D:\\ALPHA\\"},
      {"alpha.Zip", Answer::Path, "D:\\ALPHA\\"},
      {"AARDVARK.TXT", Answer::Path, "D:\\CATS\\"},
      {"BETA.ZIP", Answer::NoMatch, ""},       // 'B' scans the 'A' records 2 to 4
      {"ARC.ZIP", Answer::NoMatch, ""},        // a NUL in a field never matches
      {"cat.zip", Answer::Path, "D:\\CATS\\"}, // of two matches the lower wins
      {"DOG.ZIP", Answer::Path, "E:\\DOGS\\"},
      {"DOG.ZIPX", Answer::Path, "E:\\DOGS\\"},
      {"DOG", Answer::NoMatch, ""},
      {"DOGS.ZIP", Answer::NoMatch, ""},
      {"README", Answer::Path, std::string(64, 'R')},  // 64 bytes, no NUL
      {"README.", Answer::Path, std::string(64, 'R')},
      {"readme", Answer::Path, std::string(64, 'R')},
      {"_NOTE.TXT", Answer::NoMatch, ""},      // path number 65535 is none
      {"ALPHA.ZIP.OLD", Answer::Path, "D:\\ALPHA\\"},  // extension "ZIP.OLD" cut to 3
  };
  for (const auto& c : cases) {
    auto r = Find(index, c.name);
    EXPECT_EQ(Show(r.answer), Show(c.answer)) << c.name;
    EXPECT_EQ(r.path, c.path) << c.name;
  }
}

TEST(FindFilePath, FoldsTheCaseOfLettersOnly) {
  const std::string index = IndexBuilder()
                                .Name("ZOO", "TXT", 0)
                                .Name("{BRACE", "TXT", 1)
                                .Name("\xC9TUDE", "DOC", 2)
                                .Path("Z:\\ZOO\\")
                                .Path("Z:\\BRACE\\")
                                .Path("Z:\\ETUDE\\")
                                .Bytes();
  struct Case {
    const char* name;
    Answer answer;
  } cases[] = {
      {"zoo.txt", Answer::Path},
      {"{brace.txt", Answer::Path},
      {"[BRACE.TXT", Answer::NoMatch},  // '[' and '{' differ by the case bit but are no letters
      {"\xC9tude.doc", Answer::Path},
      {"\xE9TUDE.DOC", Answer::NoMatch},
  };
  for (const auto& c : cases) EXPECT_EQ(Show(Find(index, c.name).answer), Show(c.answer)) << c.name;
}

TEST(FindFilePath, ReachesRecordsBeyondTheFirst64K) {
  // 6000 'A' names: the last name record lies at byte 78115, its path
  // record at byte 142128.
  IndexBuilder b;
  for (int i = 0; i < 6000; ++i) {
    char name[9];
    std::snprintf(name, sizeof name, "A%04d", i);
    b.Name(name, "ZIP", static_cast<std::uint16_t>(i % 1000));
  }
  for (int p = 0; p < 1000; ++p) {
    char path[8];
    std::snprintf(path, sizeof path, "P%d", p);
    b.Path(path);
  }
  const std::string index = b.Bytes();
  auto r = Find(index, "a5999.zip");
  EXPECT_EQ(Show(r.answer), "Path");
  EXPECT_EQ(r.path, "P999");
}

TEST(FindFilePath, ScansNothingForAnEmptyOrNegativeRange) {
  // Only the header is there: a range that scans nothing must not need more.
  std::array<std::uint16_t, 26> zeros{};
  std::array<std::uint16_t, 26> falling{};
  falling.fill(1);
  falling[3] = falling[4] = 3;
  struct Case {
    const char* what;
    std::string header;
    const char* name;
  } cases[] = {
      {"empty index, range 0", IndexBuilder().Letters(zeros).Bytes(), "1STPART.ZIP"},
      {"empty index, a letter", IndexBuilder().Letters(zeros).Bytes(), "FILE.ZIP"},
      {"empty index, above 'Z'", IndexBuilder().Letters(zeros).Bytes(), "_X"},
      {"end below start", IndexBuilder().Count(9).Letters(falling).Bytes(), "EEL.ZIP"},
      {"32768 records or more", IndexBuilder().Count(40000).Letters(zeros).Bytes(), "ANY.ZIP"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(c.header.size(), lookup::HEADER_SIZE);
    EXPECT_EQ(Show(Find(c.header, c.name).answer), "NoMatch") << c.what;
  }
}

TEST(FindFilePath, AnIndexCutShortIsBad) {
  const std::string index = WorkedExample();
  const std::size_t names_end = 128 + 13 * 10;
  struct Case {
    std::size_t length;
    const char* name;
    Answer answer;
  } cases[] = {
      {0, "cat.zip", Answer::BadIndex},
      {127, "cat.zip", Answer::BadIndex},
      {128, "DOG.ZIP", Answer::BadIndex},              // range 7 to 9 missing
      {128 + 13 * 5 + 6, "cat.zip", Answer::BadIndex}, // inside the first record of the range
      {128 + 13 * 7, "cat.zip", Answer::BadIndex},     // range whole, path record missing
      {128 + 13 * 7, "BETA.ZIP", Answer::NoMatch},     // range whole, nothing else needed
      {names_end + 64 * 4 - 1, "ALPHA.ZIP", Answer::Path},
      {names_end + 64 * 4 - 1, "cat.zip", Answer::BadIndex},  // path 3 one byte short
      {index.size() - 1, "README", Answer::BadIndex},
      {index.size() - 1, "DOG.ZIP", Answer::Path},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Show(Find(index.substr(0, c.length), c.name).answer), Show(c.answer))
        << c.name << " in " << c.length << " bytes";
  }
}

namespace {

// Hands out one byte at a time and notes which bytes were read and how often
// the stream was positioned.
class TrackingBuf : public std::streambuf {
 public:
  explicit TrackingBuf(std::string data) : data_(std::move(data)), read_(data_.size(), false) {}

  int seeks = 0;

  // The bytes read, as half-open ranges: "[0,128) [193,206)".
  std::string Spans() const {
    std::string out;
    for (std::size_t i = 0; i < read_.size();) {
      if (!read_[i]) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < read_.size() && read_[j]) ++j;
      char span[48];
      std::snprintf(span, sizeof span, "%s[%zu,%zu)", out.empty() ? "" : " ", i, j);
      out.append(span);
      i = j;
    }
    return out;
  }

 protected:
  int_type underflow() override {
    if (next_ >= data_.size()) return traits_type::eof();
    read_[next_] = true;
    char* p = data_.data() + next_++;
    setg(p, p, p + 1);
    return traits_type::to_int_type(*p);
  }
  pos_type seekpos(pos_type pos, std::ios_base::openmode) override {
    ++seeks;
    next_ = static_cast<std::size_t>(static_cast<off_type>(pos));
    setg(nullptr, nullptr, nullptr);
    return pos;
  }
  pos_type seekoff(off_type, std::ios_base::seekdir, std::ios_base::openmode) override {
    ++seeks;
    return pos_type(off_type(-1));  // the lookup positions by absolute offsets only
  }

 private:
  std::string data_;
  std::size_t next_ = 0;
  std::vector<bool> read_;
};

}  // namespace

TEST(FindFilePath, ReadsOnlyTheHeaderTheRangeAndThePath) {
  // Name records start at 128, 13 bytes each; path records at 258, 64 each.
  struct Case {
    const char* name;
    std::string spans;
    int seeks;
  } cases[] = {
      {"cat.zip", "[0,128) [193,206) [450,514)", 2},  // match on the range's first record
      {"BETA.ZIP", "[0,128) [154,193)", 1},          // the whole range, no match
      {"1STPART.ZIP", "[0,141) [258,322)", 2},
      {"_NOTE.TXT", "[0,128) [219,258)", 1},         // match without a path
      {"README", "[0,128) [219,245) [642,706)", 2},
  };
  for (const auto& c : cases) {
    TrackingBuf buf(WorkedExample());
    std::istream in(&buf);
    FindFilePath(in, c.name);
    EXPECT_EQ(buf.Spans(), c.spans) << c.name;
    EXPECT_EQ(buf.seeks, c.seeks) << c.name;
  }
}
