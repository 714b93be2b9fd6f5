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
// from 'D' on everything else; letter numbers A = 2, B = 2, C = 5, D to Z = 7.
// In the layout given by `extended`; the path of _NOTE.TXT is the number
// that names none.
std::string WorkedExample(bool extended = false) {
  std::array<std::uint32_t, 26> letters{};
  letters.fill(7);
  letters[0] = 2;
  letters[1] = 2;
  letters[2] = 5;
  IndexBuilder b;
  if (extended) b.Extended();
  return b.Letters(letters)
      .Name("1STPART", "ZIP", 0)
      .Name("2NDPART", "ZIP", 1)
      .Name("ALPHA", "ZIP", 2)
      .Name(std::string("ARC\0WXYZ", 8), std::string("ZI\0", 3), 2)
      .Name("AARDVARK", "TXT", 3)
      .Name("CAT", "ZIP", 3)
      .Name("CAT", "ZIP", 4)
      .Name("DOG", "ZIP", 5)
      .Name("README", "", 6)
      .Name("_NOTE", "TXT", extended ? lookup::kExtendedNoPath : lookup::kNoPath)
      .Path("C:\\PART1\\")
      .Path("C:\\PART2\\")
      .Path("D:\\ALPHA\\")
      .Path("D:\\CATS\\")
      .Path("D:\\CATS2\\")
      .Path("E:\\DOGS\\")
      .Path(std::string(64, 'R'))
      .Bytes();
}

IndexHeader Header(std::uint32_t n, const std::array<std::uint32_t, 26>& letters) {
  IndexHeader h;
  h.count = n;
  h.letters = letters;
  return h;
}

const char* LayoutName(bool extended) { return extended ? "extended" : "classic"; }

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

TEST(ParseHeader, ReadsTheLayoutThatByte127Names) {
  std::array<unsigned char, lookup::kHeaderSize> bytes{};
  for (std::size_t i = 0; i < 127; ++i) bytes[i] = static_cast<unsigned char>(i + 1);
  // Classic: 16-bit numbers from byte 0.
  IndexHeader classic = lookup::ParseHeader(bytes);
  EXPECT_EQ(classic.layout, lookup::Layout::Classic);
  EXPECT_EQ(classic.count, 0x0201u);
  EXPECT_EQ(classic.letters[0], 0x0403u);
  EXPECT_EQ(classic.letters[25], 0x3635u);  // bytes 52 and 53
  // Extended, whatever the id: 32-bit numbers from byte 0.
  for (int id : {0x01, 0x45, 0x80, 0xFF}) {
    bytes[lookup::kLayoutByte] = static_cast<unsigned char>(id);
    IndexHeader extended = lookup::ParseHeader(bytes);
    EXPECT_EQ(extended.layout, lookup::Layout::Extended) << id;
    EXPECT_EQ(extended.count, 0x04030201u) << id;
    EXPECT_EQ(extended.letters[0], 0x08070605u) << id;
    EXPECT_EQ(extended.letters[25], 0x6C6B6A69u) << id;  // bytes 104 to 107
  }
}

TEST(FindLetterRange, ChoosesRangeByFirstCharacter) {
  std::array<std::uint32_t, 26> example{};
  example.fill(7);
  example[0] = example[1] = 2;
  example[2] = 5;
  // As the index maker leaves empty letters: 'A' (nothing before it has
  // names) 0, 'C' repeats 'B', 'E' to 'Z' repeat 'D'; two names below 'A'.
  std::array<std::uint32_t, 26> repeated{};
  repeated.fill(5);
  repeated[0] = 0;
  repeated[1] = repeated[2] = 2;
  std::array<std::uint32_t, 26> zeros{};
  std::array<std::uint32_t, 26> falling{};  // 'D' and 'E' start at 3, the rest at 1
  falling.fill(1);
  falling[3] = falling[4] = 3;
  std::array<std::uint32_t, 26> huge_zero_range{};
  huge_zero_range.fill(40000);
  std::array<std::uint32_t, 26> past_the_count{};
  past_the_count.fill(20);
  std::array<std::uint32_t, 26> wide{};  // numbers only the extended layout holds
  wide.fill(99999);
  wide[0] = 70000;

  struct Case {
    const char* what;
    IndexHeader header;
    char first;
    std::uint32_t start;
    std::uint32_t count;
  } cases[] = {
      {"digit: record 0 to the first number not 0", Header(10, example), '1', 0, 2},
      {"letter: up to the first larger number", Header(10, example), 'A', 2, 3},
      {"letter without names of its own", Header(10, example), 'B', 2, 3},
      {"lower case is upper-cased", Header(10, example), 'c', 5, 2},
      {"no later number is larger: up to N", Header(10, example), 'D', 7, 3},
      {"'Z' runs to N", Header(10, example), 'Z', 7, 3},
      {"above 'Z': the 'Z' range", Header(10, example), '_', 7, 3},
      {"backquote lies above 'Z'", Header(10, example), '`', 7, 3},
      {"tilde", Header(10, example), '~', 7, 3},
      {"byte 0x80 and up", Header(10, example), static_cast<char>(0xE9), 7, 3},
      {"'@' lies below 'A'", Header(10, example), '@', 0, 2},
      {"blank lies below 'A'", Header(10, example), ' ', 0, 2},
      {"empty 'A' numbered 0: the names below 'A'", Header(8, repeated), 'A', 0, 2},
      {"names below 'A' before an empty 'A'", Header(8, repeated), '1', 0, 2},
      {"empty letter repeating the one before", Header(8, repeated), 'C', 2, 3},
      {"empty letters up to 'Z' repeat the last", Header(8, repeated), 'Q', 5, 3},
      {"above 'Z' after empty letters", Header(8, repeated), '~', 5, 3},
      {"empty index", Header(0, zeros), '1', 0, 0},
      {"empty index, letter", Header(0, zeros), 'M', 0, 0},
      {"all letter numbers 0: range 0 is everything", Header(5, zeros), '9', 0, 5},
      {"all letter numbers 0: a letter runs to N", Header(5, zeros), 'Q', 0, 5},
      {"a later smaller number is passed over", Header(9, falling), 'E', 3, 6},
      {"more than 32767 names", Header(40000, zeros), 'A', 0, 40000},
      {"range 0 of more than 32767", Header(50000, huge_zero_range), '0', 0, 40000},
      {"a range 'Z' of more than 32767", Header(50000, huge_zero_range), 'z', 40000, 10000},
      {"a start at or past N is empty", Header(10, past_the_count), 'A', 20, 0},
      {"an end past N stops at N", Header(10, past_the_count), '1', 0, 10},
      {"numbers above 65535", Header(100000, wide), 'A', 70000, 29999},
      {"numbers above 65535, last letter", Header(100000, wide), 'Z', 99999, 1},
  };
  for (const auto& c : cases) {
    auto r = FindLetterRange(c.header, c.first);
    EXPECT_EQ(r.first, c.start) << c.what;
    EXPECT_EQ(r.count, c.count) << c.what;
  }
}

TEST(FindFilePath, FindsTheFirstMatchOfTheRange) {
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
  for (bool extended : {false, true}) {
    const std::string index = WorkedExample(extended);
    for (const auto& c : cases) {
      auto r = Find(index, c.name);
      EXPECT_EQ(Show(r.answer), Show(c.answer)) << c.name << ", " << LayoutName(extended);
      EXPECT_EQ(r.path, c.path) << c.name << ", " << LayoutName(extended);
    }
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

// Two names below 'A', 33000 'B' names, none for 'C' and 'D', one 'E', none
// from 'F' to 'Z', two above 'Z'; the letter numbers as the board's index
// maker leaves them (empty letters repeat the one before, 'A' is 0).
std::string LongRangeIndex(bool extended) {
  IndexBuilder b;
  if (extended) b.Extended();
  return b.Name("0README", "TXT", 0)
      .Name("1ST", "ZIP", 0)
      .Many("B", 33000, "ZIP", 1)
      .Name("EEL", "ZIP", 2)
      .Name("_NOTE", "TXT", 3)
      .Name("~TILDE", "TXT", 3)
      .Path("C:\\FIRST\\")
      .Path("D:\\BIG\\")
      .Path("E:\\EELS\\")
      .Path("F:\\LAST\\")
      .Bytes();
}

TEST(FindFilePath, SearchesALetterRangeOfAnyLength) {
  struct Case {
    const char* name;
    std::string path;  // empty: no match
  } cases[] = {
      {"b0000000.zip", "D:\\BIG\\"},
      {"B0016384.ZIP", "D:\\BIG\\"},
      {"B0032999.ZIP", "D:\\BIG\\"},  // the last of 33000: record 33001
      {"B0033000.ZIP", ""},
      {"C0000001.ZIP", ""},           // an empty letter scans the 'B' names
      {"ALPHA.ZIP", ""},              // 'A' numbered 0: the names below 'A'
      {"1ST.ZIP", "C:\\FIRST\\"},
      {"0readme.txt", "C:\\FIRST\\"},
      {"EEL.ZIP", "E:\\EELS\\"},
      {"_NOTE.TXT", "F:\\LAST\\"},    // above 'Z', after empty letters
      {"~tilde.txt", "F:\\LAST\\"},
      {"ZEBRA.ZIP", ""},
  };
  for (bool extended : {false, true}) {
    const std::string index = LongRangeIndex(extended);
    for (const auto& c : cases) {
      auto r = Find(index, c.name);
      EXPECT_EQ(Show(r.answer), c.path.empty() ? "NoMatch" : "Path") << c.name << ", " << LayoutName(extended);
      EXPECT_EQ(r.path, c.path) << c.name << ", " << LayoutName(extended);
    }
  }
}

TEST(FindFilePath, ReadsExtendedNumbersBeyond16Bits) {
  // 70000 'A' names, each in a folder of its own: the count, the range and
  // the path numbers all need more than 16 bits.
  IndexBuilder b;
  b.Extended(0x80).Many("A", 70000, "ZIP", 0);
  std::string index = b.Bytes();
  // Path number i for name i (bytes 11 to 14 of its record).
  for (std::uint32_t i = 0; i < 70000; ++i) {
    for (std::uint32_t byte = 0; byte < 4; ++byte)
      index[128 + 19 * i + 11 + byte] = static_cast<char>((i >> (8 * byte)) & 0xFF);
  }
  for (std::uint32_t p = 0; p < 70000; ++p) {
    std::string text = "P" + std::to_string(p);
    index += text + std::string(64 - text.size(), '\0');
  }
  struct Case {
    const char* name;
    const char* path;
  } cases[] = {
      {"A0000000.ZIP", "P0"},
      {"A0065535.ZIP", "P65535"},  // names none only in the classic layout
      {"A0065536.ZIP", "P65536"},
      {"a0069999.zip", "P69999"},
  };
  for (const auto& c : cases) {
    auto r = Find(index, c.name);
    EXPECT_EQ(Show(r.answer), "Path") << c.name;
    EXPECT_EQ(r.path, c.path) << c.name;
  }
}

TEST(FindFilePath, AnEmptyRangeFindsNothing) {
  std::array<std::uint32_t, 26> zeros{};
  std::array<std::uint32_t, 26> at_the_count{};
  at_the_count.fill(3);
  std::array<std::uint32_t, 26> past_the_count{};
  past_the_count.fill(20);
  auto three_names = [](IndexBuilder b) { return b.Name("0A", "ZIP", 0).Name("0B", "ZIP", 0).Name("0C", "ZIP", 0); };
  struct Case {
    const char* what;
    std::string index;
    const char* name;
    Answer answer;
  } cases[] = {
      // Only the header is there: with no names, no more is needed.
      {"empty index, range 0", IndexBuilder().Letters(zeros).Bytes(), "1STPART.ZIP", Answer::NoMatch},
      {"empty index, a letter", IndexBuilder().Letters(zeros).Bytes(), "FILE.ZIP", Answer::NoMatch},
      {"empty index, above 'Z'", IndexBuilder().Letters(zeros).Bytes(), "_X", Answer::NoMatch},
      {"empty extended index", IndexBuilder().Extended().Letters(zeros).Bytes(), "FILE.ZIP", Answer::NoMatch},
      {"a letter starting at N", three_names(IndexBuilder().Letters(at_the_count)).Bytes(), "EEL.ZIP",
       Answer::NoMatch},
      {"a letter starting past N", three_names(IndexBuilder().Extended().Letters(past_the_count)).Bytes(),
       "EEL.ZIP", Answer::NoMatch},
      // A header that counts names the index does not hold.
      {"names counted, none there", IndexBuilder().Count(20).Letters(past_the_count).Bytes(), "EEL.ZIP",
       Answer::BadIndex},
      {"the last name one byte short", three_names(IndexBuilder().Extended().Letters(past_the_count)).Bytes().substr(
                                           0, 128 + 3 * 19 - 1),
       "EEL.ZIP", Answer::BadIndex},
  };
  for (const auto& c : cases) EXPECT_EQ(Show(Find(c.index, c.name).answer), Show(c.answer)) << c.what;
}

TEST(FindFilePath, AnIndexCutShortIsBad) {
  struct Case {
    std::size_t names;  // the length: header, this many name records, ...
    std::size_t paths;  // ... this many path records,
    int more;           // and this many bytes more (or less)
    const char* name;
    Answer answer;
  } cases[] = {
      {0, 0, -128, "cat.zip", Answer::BadIndex},
      {0, 0, -1, "cat.zip", Answer::BadIndex},
      {0, 0, 0, "DOG.ZIP", Answer::BadIndex},     // range 7 to 9 missing
      {5, 0, 6, "cat.zip", Answer::BadIndex},     // inside the first record of the range
      {7, 0, 0, "cat.zip", Answer::BadIndex},     // range whole, path record missing
      {7, 0, 0, "BETA.ZIP", Answer::BadIndex},    // range whole, later names missing
      {10, 0, 0, "BETA.ZIP", Answer::NoMatch},    // all names: no path is needed
      {10, 0, -1, "BETA.ZIP", Answer::BadIndex},  // the last name one byte short
      {10, 0, 0, "_NOTE.TXT", Answer::NoMatch},   // a match that names no path
      {10, 4, -1, "ALPHA.ZIP", Answer::Path},
      {10, 4, -1, "cat.zip", Answer::BadIndex},   // path 3 one byte short
      {10, 7, -1, "README", Answer::BadIndex},
      {10, 7, -1, "DOG.ZIP", Answer::Path},
  };
  for (bool extended : {false, true}) {
    const std::string index = WorkedExample(extended);
    const std::size_t record = extended ? 19 : 13;
    for (const auto& c : cases) {
      const auto length = static_cast<std::size_t>(static_cast<long>(128 + record * c.names + 64 * c.paths) + c.more);
      EXPECT_EQ(Show(Find(index.substr(0, length), c.name).answer), Show(c.answer))
          << c.name << " in " << length << " bytes, " << LayoutName(extended);
    }
  }
  // A header that tells of more than 32767 names in a range, with nothing
  // after it: read until the index ends, then bad.
  std::array<std::uint32_t, 26> zeros{};
  for (bool extended : {false, true}) {
    IndexBuilder b;
    if (extended) b.Extended();
    const std::string index = b.Count(40000).Letters(zeros).Name("ANY", "ZIP", 0).Bytes();
    EXPECT_EQ(Show(Find(index, "ANYTHING.ZIP").answer), "BadIndex") << LayoutName(extended);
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
  // Classic: name records start at 128, 13 bytes each; path records at 258,
  // 64 each.  Extended: name records of 19 bytes; path records at 318.
  struct Case {
    bool extended;
    const char* name;
    std::string spans;
    int seeks;
  } cases[] = {
      {false, "cat.zip", "[0,128) [193,206) [450,514)", 2},  // match on the range's first record
      // The whole range, no match, and the last byte of the names (that
      // the index holds what its header counts).
      {false, "BETA.ZIP", "[0,128) [154,193) [257,258)", 2},
      {false, "1STPART.ZIP", "[0,141) [258,322)", 2},
      {false, "_NOTE.TXT", "[0,128) [219,258)", 2},         // match without a path
      {false, "README", "[0,128) [219,245) [642,706)", 2},
      {true, "cat.zip", "[0,128) [223,242) [510,574)", 2},
      {true, "BETA.ZIP", "[0,128) [166,223) [317,318)", 2},
      {true, "_NOTE.TXT", "[0,128) [261,318)", 2},
  };
  for (const auto& c : cases) {
    TrackingBuf buf(WorkedExample(c.extended));
    std::istream in(&buf);
    FindFilePath(in, c.name);
    EXPECT_EQ(buf.Spans(), c.spans) << c.name << ", " << LayoutName(c.extended);
    EXPECT_EQ(buf.seeks, c.seeks) << c.name << ", " << LayoutName(c.extended);
  }
}
