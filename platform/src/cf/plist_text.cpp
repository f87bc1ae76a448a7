#include "cf/plist_text.h"

#include <libxml/encoding.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/globals.h>

#include <algorithm>
#include <memory>

namespace cf::plist {
namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool nameIs(std::string_view name, std::string_view a, std::string_view b) {
  auto same = [name](std::string_view other) {
    return std::equal(name.begin(), name.end(), other.begin(), other.end(),
                      [](char x, char y) { return (x >= 'a' && x <= 'z' ? char(x - 32) : x) == y; });
  };
  return same(a) || same(b);
}

bool encodingName(std::string_view name) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (name.empty() || !letter(name[0])) return false;
  return std::all_of(name.begin(), name.end(), [&](char c) {
    return letter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
  });
}

// The encoding named in the XML declaration at the start of text, and where
// its value ends (just past its closing quote): where libxml2 switches to
// it. Nothing when there is no such declaration or it names no encoding;
// a declaration malformed around the name is refused by the parser anyway.
struct Declared {
  std::string name;
  size_t end = 0;
};

std::optional<Declared> declaredEncoding(std::string_view text) {
  if (text.size() < 6 || text.substr(0, 5) != "<?xml" || !blank(text[5])) return std::nullopt;
  const std::string_view declaration = text.substr(0, text.find("?>"));
  size_t at = declaration.find("encoding", 5);
  if (at == std::string_view::npos) return std::nullopt;
  auto skipBlanks = [&](size_t i) {
    while (i < declaration.size() && blank(declaration[i])) ++i;
    return i;
  };
  at = skipBlanks(at + 8);
  if (at >= declaration.size() || declaration[at] != '=') return std::nullopt;
  at = skipBlanks(at + 1);
  if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) return std::nullopt;
  const size_t close = declaration.find(declaration[at], at + 1);
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view name = declaration.substr(at + 1, close - at - 1);
  if (!encodingName(name)) return std::nullopt;
  return Declared{std::string(name), close + 1};
}

struct CloseHandler {
  void operator()(xmlCharEncodingHandler* handler) const { xmlCharEncCloseFunc(handler); }
};
using Handler = std::unique_ptr<xmlCharEncodingHandler, CloseHandler>;

struct FreeBuffer {
  void operator()(xmlBuffer* buffer) const { xmlBufferFree(buffer); }
};
using Buffer = std::unique_ptr<xmlBuffer, FreeBuffer>;

// Keeps the converter's complaints off standard error on this thread: the
// reader reports them itself.
class QuietConversion {
 public:
  QuietConversion() : saved_(xmlStructuredError), savedContext_(xmlStructuredErrorContext) {
    xmlSetStructuredErrorFunc(nullptr, [](void*, xmlErrorPtr) {});
  }
  ~QuietConversion() { xmlSetStructuredErrorFunc(savedContext_, saved_); }
  QuietConversion(const QuietConversion&) = delete;
  QuietConversion& operator=(const QuietConversion&) = delete;

 private:
  xmlStructuredErrorFunc saved_;
  void* savedContext_;
};

// Appends bytes converted to UTF-8 by libxml2's converter, a piece at a
// time; false when a sequence is not valid in the encoding or is cut off.
bool convert(xmlCharEncodingHandler* handler, std::string_view bytes, std::string& out) {
  constexpr size_t kPiece = 1 << 16;
  QuietConversion quiet;
  Buffer in(xmlBufferCreate()), piece(xmlBufferCreate());
  if (!in || !piece) return false;
  out.reserve(out.size() + bytes.size() + bytes.size() / 2);
  size_t at = 0;
  while (at < bytes.size() || xmlBufferLength(in.get()) > 0) {
    const size_t added = std::min(bytes.size() - at, kPiece);
    if (added > 0 && xmlBufferAdd(in.get(), reinterpret_cast<const xmlChar*>(bytes.data() + at), int(added)) != 0)
      return false;
    at += added;
    const int left = xmlBufferLength(in.get());
    if (xmlCharEncInFunc(handler, piece.get(), in.get()) < 0) return false;
    out.append(reinterpret_cast<const char*>(xmlBufferContent(piece.get())), size_t(xmlBufferLength(piece.get())));
    xmlBufferEmpty(piece.get());
    if (added == 0 && xmlBufferLength(in.get()) == left) return false;
  }
  return true;
}

// The handler for a declared name; null for UTF-8 and UTF-16, which the
// parser never switches to (the detected encoding stays).
std::optional<Handler> declaredHandler(const Declared& declared, std::string& error) {
  if (nameIs(declared.name, "UTF-8", "UTF8") || nameIs(declared.name, "UTF-16", "UTF16")) return Handler();
  Handler handler(xmlFindCharEncodingHandler(declared.name.c_str()));
  if (!handler) {
    error = "unsupported encoding " + declared.name;
    return std::nullopt;
  }
  return handler;
}

size_t utf8MarkLength(std::string_view text) { return text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0; }

// Bytes that begin as ASCII does (UTF-8, or an encoding the declaration
// names): the declaration up to the name's closing quote stays as it is, the
// rest is converted.
std::optional<std::string_view> fromASCIICompatible(std::string_view bytes, std::string& converted,
                                                    std::string& error) {
  const size_t mark = utf8MarkLength(bytes);
  const std::optional<Declared> declared = declaredEncoding(bytes.substr(mark));
  if (!declared || nameIs(declared->name, "UTF-8", "UTF8")) return bytes;
  if (nameIs(declared->name, "UTF-16", "UTF16")) {
    error = "the document is labelled UTF-16 but has UTF-8 content";
    return std::nullopt;
  }
  std::optional<Handler> handler = declaredHandler(*declared, error);
  if (!handler) return std::nullopt;
  const size_t split = mark + declared->end;
  converted.assign(bytes.substr(0, split));
  if (!convert(handler->get(), bytes.substr(split), converted)) {
    error = "the text is not valid " + declared->name;
    return std::nullopt;
  }
  return converted;
}

// Bytes that begin with the signature of an encoding that is not
// ASCII-compatible: the whole document is read in it, or in the encoding
// its declaration names instead.
std::optional<std::string_view> fromSignature(std::string_view bytes, xmlCharEncoding signature,
                                              std::string& converted, std::string& error) {
  Handler detected(xmlGetCharEncodingHandler(signature));
  if (!detected) {
    const char* name = xmlGetCharEncodingName(signature);
    error = std::string("unsupported encoding ") + (name ? name : "of the byte-order mark");
    return std::nullopt;
  }
  if (!convert(detected.get(), bytes, converted)) {
    error = std::string("the text is not valid ") + detected->name;
    return std::nullopt;
  }
  const std::string_view text = converted;
  const std::optional<Declared> declared = declaredEncoding(text.substr(utf8MarkLength(text)));
  if (!declared) return converted;
  std::optional<Handler> handler = declaredHandler(*declared, error);
  if (!handler) return std::nullopt;
  if (!*handler) return converted;
  converted.clear();
  if (!convert(handler->get(), bytes, converted)) {
    error = "the text is not valid " + declared->name;
    return std::nullopt;
  }
  return converted;
}

}  // namespace

std::optional<std::string_view> TextAsUTF8(std::string_view bytes, std::string& converted, std::string& error) {
  const xmlCharEncoding signature =
      bytes.size() >= 4 ? xmlDetectCharEncoding(reinterpret_cast<const unsigned char*>(bytes.data()), 4)
                        : XML_CHAR_ENCODING_NONE;
  const bool asciiCompatible = signature == XML_CHAR_ENCODING_NONE || signature == XML_CHAR_ENCODING_UTF8;
  const std::optional<std::string_view> text = asciiCompatible ? fromASCIICompatible(bytes, converted, error)
                                                               : fromSignature(bytes, signature, converted, error);
  // XML has no U+0000. Without NULs, text that is UTF-8 or begins as ASCII
  // does cannot begin with another encoding's signature, so the parser,
  // which looks at the first bytes whatever it is told, reads it as UTF-8:
  // the text that was checked. UTF-16 bytes declared as a one-byte encoding
  // convert to themselves, NULs and all, and would be read as UTF-16.
  if (text && text->find('\0') != std::string_view::npos) {
    error = "the text holds U+0000";
    return std::nullopt;
  }
  return text;
}

}  // namespace cf::plist
