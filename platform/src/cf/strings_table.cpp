/*
 * Turns the bytes of a strings table into key and value pairs: parse picks UTF-16 or UTF-8 from a
 * leading byte-order mark, decodes the bytes to UTF-16 units, and hands them to Parser. Parser
 * keeps one position into the text, which skipSpace, quoted and peek read or advance, and run
 * loops over entries until the text ends. Pairs go into entries in file order, duplicates
 * included, and pairs read before a failure stay there.
 */
#include "cf/strings_table.h"

#include "cf/encoding.h"

namespace cf::strings {
namespace {

class Parser {
 public:
  explicit Parser(std::u16string_view text) : text_(text) {}

  bool run(Entries& entries) {
    for (;;) {
      if (!skipSpace()) return false;
      // Reaching the end between entries is the only way to succeed.
      if (at_ == text_.size()) return true;
      std::u16string key, value;
      if (!quoted(key) || !skipSpace()) return false;
      if (peek() == u'=') {
        ++at_;
        if (!skipSpace() || !quoted(value) || !skipSpace()) return false;
      } else {
        value = key;
      }
      // Every entry must end in ';', even the last.
      if (peek() != u';') return false;
      ++at_;
      entries.emplace_back(std::move(key), std::move(value));
    }
  }

 private:
  // Returns NUL past the end, so the checks for a quote, '=' or ';' fail there.
  char16_t peek() const { return at_ < text_.size() ? text_[at_] : u'\0'; }

  // Skips blanks and comments; false for an unterminated comment.
  bool skipSpace() {
    while (at_ < text_.size()) {
      char16_t c = text_[at_];
      if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
        ++at_;
      } else if (text_.substr(at_, 2) == u"//") {
        while (at_ < text_.size() && text_[at_] != u'\n') ++at_;
      } else if (text_.substr(at_, 2) == u"/*") {
        size_t end = text_.find(u"*/", at_ + 2);
        if (end == std::u16string_view::npos) return false;
        at_ = end + 2;
      } else {
        break;
      }
    }
    return true;
  }

  bool quoted(std::u16string& out) {
    if (peek() != u'"') return false;
    ++at_;
    while (at_ < text_.size()) {
      char16_t c = text_[at_++];
      if (c == u'"') return true;
      if (c != u'\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) return false;
      c = text_[at_++];
      switch (c) {
        case u'n': out += u'\n'; break;
        case u't': out += u'\t'; break;
        case u'r': out += u'\r'; break;
        case u'U':
        case u'u': {
          if (at_ + 4 > text_.size()) return false;
          char16_t v = 0;
          for (int i = 0; i < 4; ++i) {
            char16_t h = text_[at_++];
            int d = h >= u'0' && h <= u'9' ? h - u'0'
                    : h >= u'a' && h <= u'f' ? h - u'a' + 10
                    : h >= u'A' && h <= u'F' ? h - u'A' + 10 : -1;
            if (d < 0) return false;
            v = char16_t(v << 4 | d);
          }
          out += v;
          break;
        }
        default: out += c;  // \" \\ and any other escaped character
      }
    }
    return false;  // unterminated string
  }

  std::u16string_view text_;
  size_t at_ = 0;
};

}  // namespace

bool parse(const uint8_t* bytes, size_t size, Entries& entries) {
  std::u16string text;
  bool decoded;
  if (size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
    decoded = text::decode(bytes, size, kCFStringEncodingUTF16, true, text);
  } else {
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) bytes += 3, size -= 3;
    decoded = text::decode(bytes, size, kCFStringEncodingUTF8, false, text);
  }
  return decoded && Parser(text).run(entries);
}

}  // namespace cf::strings
