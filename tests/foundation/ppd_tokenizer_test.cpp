// The PPD tokenizer: tokens, quoted values and PostScript values, with the
// lines they continue on.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "ppd/PPDStream.h"
#include "ppd/PPDX.h"
#include "ppd/VEKPPDParsing.h"

namespace {

// A document without file whose parse stream the test sets.
class TokenDocument : public PPDX {
 public:
  TokenDocument() : PPDX(nullptr, nullptr) {}
  void Parse() override {}
  void Continue(PPDStream* stream) { SetParseStream(stream); }
};

struct Token {
  bool found;
  std::string text;
  bool operator==(const Token&) const = default;
};

void PrintTo(const Token& t, std::ostream* os) { *os << t.found << " \"" << t.text << '"'; }

Token Next(PPDStream& s, const char* delimiters, bool strip = true) {
  char buffer[kTokenSize];
  bool found = PPDX::NextToken(s, buffer, delimiters, strip);
  return {found, buffer};
}

TEST(PPDTokenizer, NextTokenSplitsAtTheDelimiters) {
  std::string line = "*ColorModel/Color Model: PickOne";
  PPDStream s(line.data(), long(line.size()));
  EXPECT_EQ(Next(s, kOptionKeywordDelimiters), (Token{true, "*ColorModel"}));
  EXPECT_EQ(Next(s, kTranslationStringDelimiters), (Token{true, "Color Model"}));
  EXPECT_EQ(Next(s, kRangeStringDelimiters), (Token{true, "PickOne"}));
  EXPECT_EQ(Next(s, kRangeStringDelimiters), (Token{false, ""}));
}

TEST(PPDTokenizer, NextTokenCases) {
  const struct {
    const char* name;
    std::string bytes;
    const char* delimiters;
    bool strip;
    Token first;
    Token second;
  } kCases[] = {
      {"blanks stripped at both ends", "  a b \t:c", ":", true, {true, "a b"}, {true, "c"}},
      {"without strip kept", " a :c", ":", false, {true, " a "}, {true, "c"}},
      {"only blanks strip to empty but count", "   :x", ":", true, {true, ""}, {true, "x"}},
      {"empty token", ":x", ":", true, {false, ""}, {true, "x"}},
      {"LF ends a token", "ab\ncd", ":", true, {true, "ab"}, {true, "cd"}},
      {"CR alone ends a token", "ab\rcd", ":", true, {true, "ab"}, {true, "cd"}},
      {"CR LF: the CR is dropped", "ab\r\ncd", ":", true, {true, "ab"}, {true, "cd"}},
      {"end of data", "ab", ":", true, {true, "ab"}, {false, ""}},
      {"flag words", "Alpha|Required:\"x", kFlagKeywordDelimiters, true, {true, "Alpha"},
       {true, "Required"}},
      {"blanks before CR LF strip to empty but count", "  \r\nx", ":", true, {true, ""}, {true, "x"}},
      {"blanks that are delimiters end the token", " ab", kMainKeywordDelimiters, true, {false, ""},
       {true, "ab"}},
      {"a NUL byte ends the text", std::string(" a\0b :c", 7), ":", true, {true, "a"}, {true, "c"}},
      {"leading blanks count against the 255 characters",
       std::string(10, ' ') + std::string(300, 'x') + ":y", ":", true, {true, std::string(245, 'x')},
       {true, std::string(55, 'x')}},
      {"a token of blanks only is cut at 255 too", std::string(300, ' ') + ":y", ":", true, {true, ""},
       {true, ""}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    PPDStream s(c.bytes.data(), long(c.bytes.size()));
    EXPECT_EQ(Next(s, c.delimiters, c.strip), c.first);
    EXPECT_EQ(Next(s, c.delimiters, c.strip), c.second);
  }
}

TEST(PPDTokenizer, ALongTokenIsCutAfter255Characters) {
  std::string bytes = std::string(300, 'x') + ":y";
  PPDStream s(bytes.data(), long(bytes.size()));
  EXPECT_EQ(Next(s, ":"), (Token{true, std::string(255, 'x')}));
  EXPECT_EQ(Next(s, ":"), (Token{true, std::string(45, 'x')}));
  EXPECT_EQ(Next(s, ":"), (Token{true, "y"}));
}

TEST(PPDTokenizer, StripTrailingKeepsTheFirstCharacter) {
  char text[] = " ";
  PPDX::StripTrailingWhiteSpace(text);
  EXPECT_STREQ(text, " ");
  char text2[] = "ab \t ";
  PPDX::StripTrailingWhiteSpace(text2);
  EXPECT_STREQ(text2, "ab");
  char text3[] = " \t ab ";
  PPDX::StripLeadingWhiteSpace(text3);
  EXPECT_STREQ(text3, "ab ");
}

struct Value {
  unsigned long count;
  std::string bytes;
  bool operator==(const Value&) const = default;
};

void PrintTo(const Value& v, std::ostream* os) { *os << v.count << " \"" << v.bytes << '"'; }

// Reads a value from the first line of text; the lines after it are the
// document's parse stream.
Value Read(const std::string& text, bool postScript, unsigned long limit, std::string* rest = nullptr) {
  std::string data = text;
  size_t lineEnd = data.find('\n');
  std::string first = data.substr(0, lineEnd);
  std::string after = lineEnd == std::string::npos ? "" : data.substr(lineEnd + 1);
  PPDStream line(first.data(), long(first.size()));
  PPDStream parse(after.data(), long(after.size()));
  TokenDocument doc;
  doc.Continue(&parse);
  std::string buffer(limit + 16, '#');
  unsigned long count = postScript ? doc.GetPostscriptString(line, buffer.data(), limit)
                                   : doc.GetQuotedString(line, buffer.data(), limit);
  if (rest) {
    char next[kTokenSize];
    parse.GetLine(next);
    *rest = next;
  }
  if (postScript) return {count, buffer.substr(0, count)};
  return {count, count ? std::string(buffer.data()) : std::string()};
}

TEST(PPDTokenizer, QuotedValues) {
  const struct {
    const char* name;
    std::string text;
    Value value;
    const char* rest;  // the next line left in the parse stream
  } kCases[] = {
      {"one line", "*ModelName: \"Torvo 9000\" trailing\nnext", {11, "Torvo 9000"}, "next"},
      {"empty", "*ModelName: \"\"\nnext", {0, ""}, "next"},
      {"no quote", "*ModelName: Torvo\nnext", {0, ""}, "next"},
      {"continued: only the first line's text reads",
       "*ModelName: \"Torvo\n9000\"\nnext",
       {11, "Torvo"},
       "next"},
      {"continued over an empty line", "*ModelName: \"a\n\nb\"\nnext", {4, "a"}, "next"},
      {"ended by a keyword line, which is consumed", "*ModelName: \"a\n*Other: x\nnext",
       {2, "a"}, "next"},
      {"never closed", "*ModelName: \"a\nb", {0, ""}, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string rest;
    EXPECT_EQ(Read(c.text, false, kLineSizeLimit, &rest), c.value);
    EXPECT_EQ(rest, c.rest);
  }
}

TEST(PPDTokenizer, AQuotedValueIsCutAtItsLimit) {
  std::string text = "*X: \"" + std::string(300, 'v') + "\"";
  EXPECT_EQ(Read(text, false, kLineSizeLimit), (Value{255, std::string(255, 'v')}));
  EXPECT_EQ(Read("*X: \"abcdef\"", false, 4), (Value{3, "abc"}));
}

TEST(PPDTokenizer, AQuotedValueFullAtALineBreakIsTerminatedAtItsLimit) {
  // "ab", then the line break's NUL fills the 4-byte buffer's 3 bytes: the
  // byte at limit - 1 is the terminator.
  std::string first = "*X: \"ab", after = "cd\"\nnext";
  PPDStream line(first.data(), long(first.size()));
  PPDStream parse(after.data(), long(after.size()));
  TokenDocument doc;
  doc.Continue(&parse);
  char buffer[5] = {'#', '#', '#', '#', '#'};
  EXPECT_EQ(doc.GetQuotedString(line, buffer, 4), 3u);
  EXPECT_EQ(std::string(buffer, 5), std::string("ab\0\0#", 5));
}

TEST(PPDTokenizer, PostScriptValues) {
  const struct {
    const char* name;
    std::string text;
    Value value;
    const char* rest;
  } kCases[] = {
      {"one line", "*A B: \"1 dict\" x\nnext", {7, "1 dict\n"}, "next"},
      {"empty", "*A B: \"\"\nnext", {0, ""}, "next"},
      {"no quote", "*A B: x\nnext", {0, ""}, "next"},
      {"continued", "*A B: \"a\nb\nc\"\nnext", {6, "a\nb\nc\n"}, "next"},
      {"empty lines skipped", "*A B: \"a\n\nb\"\nnext", {4, "a\nb\n"}, "next"},
      {"a *% line is value text", "*A B: \"a\n*%abc\"\nnext", {6, "a\nabc\n"}, "next"},
      {"a keyword line ends it and is lost", "*A B: \"a\n*Foo: x\nnext", {3, "a\n\n"}, "next"},
      {"the data ends", "*A B: \"a\nb", {4, "a\nb\n"}, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string rest;
    EXPECT_EQ(Read(c.text, true, kQuotesStringSizeLimit, &rest), c.value);
    EXPECT_EQ(rest, c.rest);
  }
}

TEST(PPDTokenizer, APostScriptValueIsCutAtItsLimit) {
  std::string text = "*A B: \"" + std::string(200, 'p');
  for (int i = 0; i < 30; ++i) text += "\n" + std::string(200, 'p');
  text += "\"";
  Value v = Read(text, true, kQuotesStringSizeLimit);
  EXPECT_EQ(v.count, kQuotesStringSizeLimit);
  EXPECT_EQ(v.bytes.size(), kQuotesStringSizeLimit);
  EXPECT_EQ(v.bytes.back(), '\n');
}

TEST(PPDTokenizer, AContinuationLineLongerThanALineIsJoinedWhole) {
  // The stream hands out a long line in pieces of 255; the value keeps every
  // byte and puts no line break between the pieces.
  std::string longLine = std::string(300, 'q');
  std::string text = "*A B: \"a\n" + longLine + "\"\nnext";
  std::string rest;
  EXPECT_EQ(Read(text, true, kQuotesStringSizeLimit, &rest), (Value{303, "a\n" + longLine + "\n"}));
  EXPECT_EQ(rest, "next");
}


// Bytes that tokens are made of, line breaks, NUL and delimiters of every set
// included, in random strings of up to 300 bytes.
std::vector<std::string> RandomLines(unsigned seed, int count) {
  static const char kBytes[] = {'a', 'b', ' ', '\t', ':', '/', '|', '"', '\r', '\n', '\0', '('};
  std::mt19937 random(seed);
  std::vector<std::string> lines;
  for (int k = 0; k < count; ++k) {
    std::string line(random() % 300, 'x');
    // Mostly token bytes, so that runs of every length occur.
    for (char& c : line) c = random() % 3 ? 'a' : kBytes[random() % sizeof kBytes];
    lines.push_back(line);
  }
  return lines;
}

// What the tokens of the whole data are: each result, text and where the
// stream stands after it.
std::vector<std::string> AllTokens(PPDStream& s, const Delimiters& stops, bool strip) {
  std::vector<std::string> out;
  for (int k = 0; k < 400; ++k) {
    char buffer[kTokenSize];
    bool found = PPDX::NextToken(s, buffer, stops, strip);
    out.push_back(std::to_string(found) + '"' + buffer + "\" " + std::to_string(s.End() - s.Position()) + ' ' +
                  std::to_string(int(s.EndOfFile())));
    if (!found && s.Position() == s.End()) break;
  }
  return out;
}

// The tokenizer takes bytes a block at a time where it can, and may read a
// line buffer beyond the line; a set of more stop bytes than its blocks
// hold is taken a byte at a time. Both give the same tokens.
TEST(PPDTokenizer, BlocksGiveWhatBytesGive) {
  for (const char* set : {":", "/:", " \t:", "|:\"", ";()"}) {
    // The same set with bytes the data never holds: too many for blocks.
    const std::string wide = std::string(set) + "\x01\x02\x03\x04\x05\x06\x07";
    const Delimiters blocks(set), bytes(wide.c_str());
    for (bool strip : {true, false}) {
      for (const std::string& line : RandomLines(7, 300)) {
        SCOPED_TRACE(testing::Message() << "set \"" << set << "\" strip " << strip << " line \"" << line << '"');
        char buffer[512];
        // Delimiters after the line: taken for data, they would show.
        std::memset(buffer, set[0], sizeof buffer);
        std::memcpy(buffer, line.data(), line.size());
        PPDStream readable(buffer, long(line.size()));
        readable.AllowReadingTo(buffer + sizeof buffer);
        PPDStream plain(line.data(), long(line.size()));
        PPDStream byByte(line.data(), long(line.size()));
        const auto expected = AllTokens(byByte, bytes, strip);
        EXPECT_EQ(AllTokens(readable, blocks, strip), expected);
        EXPECT_EQ(AllTokens(plain, blocks, strip), expected);
      }
    }
  }
}

// Flag words matched in place are the words the tokenizer gives, and the
// line is left where the tokenizer leaves it, whether or not the words may
// be scanned past the line's end.
TEST(PPDTokenizer, WordsInPlaceAreTheTokens) {
  for (const std::string& line : RandomLines(11, 2000)) {
    for (char after : {'a', '|'}) {
      SCOPED_TRACE(testing::Message() << "line \"" << line << "\" then " << after);
      char buffer[512];
      std::memset(buffer, after, sizeof buffer);
      std::memcpy(buffer, line.data(), line.size());
      std::vector<std::string> tokens, words;
      PPDStream a(buffer, long(line.size())), b(buffer, long(line.size()));
      b.AllowReadingTo(buffer + sizeof buffer);
      vekppd::ForEachToken(a, kFlagKeywordDelimiters, [&](const char* word) { tokens.emplace_back(word); });
      vekppd::ForEachWord(b, kFlagKeywordDelimiters, [&](std::string_view word) { words.emplace_back(word); });
      EXPECT_EQ(words, tokens);
      EXPECT_EQ(b.Position(), a.Position());
      EXPECT_EQ(b.EndOfFile(), a.EndOfFile());
    }
  }
}

}  // namespace
