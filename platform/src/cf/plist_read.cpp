// Reading XML property lists through libxml2. Every failure unwinds to a null
// result; nothing from the document is trusted (no network, no entity
// declarations, entity references refused, nesting and attributes bounded
// while parsing: cf/plist_guard.h). The parser is given the text in UTF-8
// (cf/plist_text.h).
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cf/plist_format.h"
#include "cf/plist_guard.h"
#include "cf/plist_text.h"
#include "cf/string_object.h"
#include "platform/cf/array.h"
#include "platform/cf/dictionary.h"
#include "platform/cf/number.h"
#include "platform/cf/string.h"

namespace cf::plist {
namespace {

bool named(const xmlNode* node, const char* name) {
  return std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// Joins message parts (appending, which also spares GCC 12 a false -Wrestrict
// warning on chained operator+).
std::string message(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) out.append(part);
  return out;
}

std::string_view nameOf(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

bool isBlank(const xmlChar* text) {
  for (; text && *text; ++text)
    if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r') return false;
  return true;
}

class Reader {
 public:
  const std::string& error() const { return error_; }

  // The value of the one element inside <plist>.
  CFPropertyListRef document(const xmlNode* root) {
    if (!root || root->type != XML_ELEMENT_NODE) return fail("no root element");
    if (!named(root, "plist")) return value(root, 0);  // a bare value is accepted
    const xmlNode* only = nullptr;
    for (const xmlNode* child : children(root)) {
      if (!child) return nullptr;
      if (only) return fail("more than one value in <plist>");
      only = child;
    }
    if (!only) return fail("empty <plist>");
    return value(only, 0);
  }

 private:
  // The element children of a node, in order; a null entry marks content
  // that is not allowed between elements (the error is set then).
  std::vector<const xmlNode*> children(const xmlNode* parent) {
    std::vector<const xmlNode*> out;
    for (const xmlNode* c = parent->children; c; c = c->next) {
      switch (c->type) {
        case XML_ELEMENT_NODE: out.push_back(c); break;
        case XML_COMMENT_NODE:
        case XML_PI_NODE: break;
        case XML_TEXT_NODE:
          if (isBlank(c->content)) break;
          [[fallthrough]];
        default:
          fail(message({"unexpected content in <", nameOf(parent), ">"}));
          out.push_back(nullptr);
          return out;
      }
    }
    return out;
  }

  // The text of a leaf element; false for child elements or entity references.
  bool text(const xmlNode* node, std::string& out) {
    for (const xmlNode* c = node->children; c; c = c->next) {
      if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
        if (c->content) out += reinterpret_cast<const char*>(c->content);
      } else if (c->type != XML_COMMENT_NODE && c->type != XML_PI_NODE) {
        fail(message({"<", nameOf(node), "> holds more than text"}));
        return false;
      }
    }
    return true;
  }

  std::nullptr_t fail(const std::string& message) {
    if (error_.empty()) error_ = message;
    return nullptr;
  }

  CFPropertyListRef value(const xmlNode* node, int depth) {
    if (depth >= kMaxDepth) return fail("nesting too deep");
    if (named(node, "dict")) return dict(node, depth);
    if (named(node, "array")) return array(node, depth);
    if (named(node, "true") || named(node, "false")) {
      if (node->children) return fail("<true/> and <false/> are empty");
      return named(node, "true") ? kCFBooleanTrue : kCFBooleanFalse;
    }
    if (named(node, "data")) return data(node);
    std::string content;
    if (!text(node, content)) return nullptr;
    if (named(node, "string")) {
      CFStringRef s = str::fromUTF8(content);
      return s ? s : fail("string is not UTF-8");
    }
    if (named(node, "integer")) {
      auto v = parseInteger(content);
      if (!v) return fail(message({"bad <integer> \"", std::string_view(content).substr(0, 40), "\""}));
      return CFNumberCreate(nullptr, kCFNumberSInt64Type, &*v);
    }
    if (named(node, "real")) {
      auto v = parseReal(content);
      if (!v) return fail(message({"bad <real> \"", std::string_view(content).substr(0, 40), "\""}));
      return CFNumberCreate(nullptr, kCFNumberFloat64Type, &*v);
    }
    if (named(node, "date")) {
      auto at = parseDate(content);
      if (!at) return fail(message({"bad <date> \"", std::string_view(content).substr(0, 40), "\""}));
      return CFDateCreate(nullptr, *at);
    }
    return fail(message({"unknown element <", nameOf(node), ">"}));
  }

  // A <data> element's bytes, decoded straight into the new data object
  // (from the text node itself when, as usual, it is the only child).
  CFPropertyListRef data(const xmlNode* node) {
    std::string joined;
    std::string_view content;
    const xmlNode* only = node->children;
    if (only && !only->next && (only->type == XML_TEXT_NODE || only->type == XML_CDATA_SECTION_NODE)) {
      if (only->content) content = reinterpret_cast<const char*>(only->content);
    } else {
      if (!text(node, joined)) return nullptr;
      content = joined;
    }
    CFMutableDataRef data = CFDataCreateMutable(nullptr, 0);
    if (!data) return nullptr;
    CFDataSetLength(data, CFIndex(decodedBase64Room(content.size())));
    auto size = decodeBase64(content, CFDataGetMutableBytePtr(data));
    if (!size) {
      CFRelease(data);
      return fail("bad base64 in <data>");
    }
    CFDataSetLength(data, CFIndex(*size));
    return data;
  }

  CFPropertyListRef array(const xmlNode* node, int depth) {
    CFMutableArrayRef result = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (const xmlNode* child : children(node)) {
      CFPropertyListRef item = child ? value(child, depth + 1) : nullptr;
      if (!item) {
        CFRelease(result);
        return nullptr;
      }
      CFArrayAppendValue(result, item);
      CFRelease(item);
    }
    return result;
  }

  // Adds the key at items[i] and the value after it.
  bool entry(CFMutableDictionaryRef dict, const std::vector<const xmlNode*>& items, size_t i,
             int depth) {
    if (!items[i]) return false;
    if (!named(items[i], "key")) return (fail("<dict> entry without <key>"), false);
    if (i + 1 >= items.size()) return (fail("<key> without a value"), false);
    if (!items[i + 1]) return false;
    std::string keyText;
    if (!text(items[i], keyText)) return false;
    CFStringRef key = str::fromUTF8(keyText);
    if (!key) return (fail("key is not UTF-8"), false);
    CFPropertyListRef item = value(items[i + 1], depth + 1);
    if (item) {
      CFDictionarySetValue(dict, key, item);  // a later duplicate wins
      CFRelease(item);
    }
    CFRelease(key);
    return item != nullptr;
  }

  CFPropertyListRef dict(const xmlNode* node, int depth) {
    CFMutableDictionaryRef result = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    std::vector<const xmlNode*> items = children(node);
    bool ok = true;
    for (size_t i = 0; ok && i < items.size(); i += 2) ok = entry(result, items, i, depth);
    if (!ok) {
      CFRelease(result);
      return nullptr;
    }
    return result;
  }

  std::string error_;
};

// The parser reads the text from where it lies, a few kilobytes at a time:
// it keeps no copy of the whole. Once the document cannot be accepted it is
// given nothing more.
struct Source {
  const char* at;
  size_t left;
  const ParseGuard* guard;
};

int readSource(void* context, char* buffer, int length) {
  auto* source = static_cast<Source*>(context);
  if (!source->guard->Reading()) return 0;
  const size_t n = std::min(source->left, size_t(length > 0 ? length : 0));
  std::memcpy(buffer, source->at, n);
  source->at += n;
  source->left -= n;
  return int(n);
}

void initialiseLibxml() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

}  // namespace
}  // namespace cf::plist

extern "C" {

CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef, CFDataRef data, CFOptionFlags options,
                                               CFPropertyListFormat* format, CFErrorRef* error) {
  using namespace cf::plist;
  if (error) *error = nullptr;
  CFIndex size = CFDataGetLength(data);
  if (CFGetTypeID(data) != CFDataGetTypeID() || size <= 0 || size > INT_MAX) {
    setError(error, kCFPropertyListReadCorruptError, "no property-list data");
    return nullptr;
  }
  initialiseLibxml();
  const std::string_view bytes(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), size_t(size));
  std::string converted, problem;
  const std::optional<std::string_view> text = TextAsUTF8(bytes, converted, problem);
  if (!text) {
    setError(error, kCFPropertyListReadCorruptError, "XML: " + problem);
    return nullptr;
  }
  if (std::optional<std::string> refusal = ScanStartTags(*text)) {
    setError(error, kCFPropertyListReadCorruptError, "XML: " + *refusal);
    return nullptr;
  }
  xmlParserCtxtPtr context = xmlNewParserCtxt();
  if (!context) {
    setError(error, kCFPropertyListReadCorruptError, "out of memory");
    return nullptr;
  }
  ParseGuard guard(context);
  Source source{text->data(), text->size(), &guard};
  // The text is UTF-8 whatever the declaration says; it was converted.
  xmlDocPtr doc = xmlCtxtReadIO(context, readSource, nullptr, &source, nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE |
                                    XML_PARSE_IGNORE_ENC);
  if (doc && !guard.Refusal().empty()) {
    xmlFreeDoc(doc);
    doc = nullptr;
  }
  CFPropertyListRef result = nullptr;
  if (!doc) {
    const xmlError* last = xmlCtxtGetLastError(context);
    std::string message = !guard.Refusal().empty()    ? guard.Refusal()
                          : !guard.FirstError().empty() ? guard.FirstError()
                          : last && last->message       ? last->message
                                                        : "malformed XML";
    while (!message.empty() && message.back() == '\n') message.pop_back();
    setError(error, kCFPropertyListReadCorruptError, "XML: " + message);
  } else {
    // Every container and leaf is created changeable, which serves every
    // mutability option.
    (void)options;
    Reader reader;
    result = reader.document(xmlDocGetRootElement(doc));
    if (!result) setError(error, kCFPropertyListReadCorruptError, reader.error());
    xmlFreeDoc(doc);
  }
  xmlFreeParserCtxt(context);
  if (result && format) *format = kCFPropertyListXMLFormat_v1_0;
  return result;
}

}  // extern "C"
