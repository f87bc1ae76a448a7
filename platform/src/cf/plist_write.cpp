// Writing XML property lists through libxml2's text writer.
#include <libxml/xmlwriter.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "cf/encoding.h"
#include "cf/plist_format.h"
#include "cf/string_object.h"
#include "platform/cf/array.h"
#include "platform/cf/dictionary.h"
#include "platform/cf/number.h"
#include "platform/cf/string.h"

namespace cf::plist {
namespace {

const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// Characters that XML 1.0 cannot carry, even as references.
bool xmlCanHold(const std::u16string& units) {
  for (size_t i = 0; i < units.size(); ++i) {
    char16_t u = units[i];
    if (u < 0x20 && u != 0x9 && u != 0xA && u != 0xD) return false;
    if (u == 0xFFFE || u == 0xFFFF) return false;
    if (u >= 0xD800 && u < 0xDC00) {
      if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] >= 0xE000) return false;
      ++i;
    } else if (u >= 0xDC00 && u < 0xE000) {
      return false;
    }
  }
  return true;
}

class Writer {
 public:
  explicit Writer(xmlTextWriterPtr writer) : w_(writer) {}
  const std::string& error() const { return error_; }

  // The declaration, document type and <plist> lines are written as they
  // stand in the published layout; the value below them at indentation 0.
  bool document(CFPropertyListRef plist) {
    std::string head = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"") +
                       kDocTypePublicId + "\" \"" + kDocTypeSystemId + "\">\n<plist version=\"1.0\">\n";
    return xmlTextWriterWriteRaw(w_, X(head.c_str())) >= 0 && value(plist, 0) &&
           xmlTextWriterFlush(w_) >= 0 && xmlTextWriterWriteRaw(w_, X("</plist>\n")) >= 0 &&
           xmlTextWriterFlush(w_) >= 0;
  }

 private:
  bool fail(const std::string& message) {
    if (error_.empty()) error_ = message;
    return false;
  }

  // An element whose content is written as it stands (already escaped).
  bool leaf(const char* name, const std::string& content) {
    return xmlTextWriterStartElement(w_, X(name)) >= 0 &&
           xmlTextWriterWriteRaw(w_, X(content.c_str())) >= 0 && xmlTextWriterEndElement(w_) >= 0;
  }
  // Content written as it stands, in pieces: the same bytes as one piece.
  bool raw(const char* text, size_t length) {
    return xmlTextWriterWriteRawLen(w_, X(text), int(length)) >= 0;
  }
  bool empty(const char* name) {
    return xmlTextWriterStartElement(w_, X(name)) >= 0 && xmlTextWriterEndElement(w_) >= 0;
  }
  bool string(const char* name, CFStringRef s) {
    const std::u16string& units = str::chars(s);
    if (!xmlCanHold(units)) return fail("a string holds a character XML cannot carry");
    return leaf(name, escaped(text::toUTF8(units)));
  }

  // The published layout escapes only &, < and >. A carriage return goes as
  // a reference, which reads back as itself where a raw one would come back
  // as a line feed.
  static std::string escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
      switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\r': out += "&#13;"; break;
        default: out += c;
      }
    }
    return out;
  }

  // <data> as the published layout has it: the base64 text on lines of its
  // own, indented like the element (at most 8 tabs), each line 76 columns
  // less 8 per tab; the closing tag at the element's own indentation.
  bool data(CFDataRef data, int depth) {
    const int indent = std::min(depth, 8);
    const size_t width = size_t(76 - 8 * indent);  // a multiple of 4
    const size_t lineBytes = width / 4 * 3;
    const uint8_t* bytes = CFDataGetBytePtr(data);
    const size_t size = size_t(CFDataGetLength(data));
    // Written a few lines at a time from a small buffer: a large block
    // needs no text of its size.
    char chunk[4096];
    size_t used = 0;
    auto flush = [&] {
      const bool ok = used == 0 || raw(chunk, used);
      used = 0;
      return ok;
    };
    auto room = [&](size_t n) { return sizeof chunk - used >= n || flush(); };
    if (xmlTextWriterStartElement(w_, X("data")) < 0) return false;
    chunk[used++] = '\n';
    for (size_t at = 0; at < size; at += lineBytes) {
      if (!room(size_t(indent) + width + 1)) return false;
      std::fill_n(chunk + used, indent, '\t');
      used += size_t(indent);
      used += encodeBase64(bytes + at, std::min(lineBytes, size - at), chunk + used);
      chunk[used++] = '\n';
    }
    // The closing tag's indentation.
    for (size_t left = size_t(depth); left > 0;) {
      if (!room(1)) return false;
      const size_t n = std::min(left, sizeof chunk - used);
      std::fill_n(chunk + used, n, '\t');
      used += n;
      left -= n;
    }
    return flush() && xmlTextWriterEndElement(w_) >= 0;
  }

  bool value(CFPropertyListRef plist, int depth) {
    if (depth >= kMaxDepth) return fail("nesting too deep");
    CFTypeID type = CFGetTypeID(plist);
    if (type == CFStringGetTypeID()) return string("string", static_cast<CFStringRef>(plist));
    if (type == CFBooleanGetTypeID())
      return empty(CFBooleanGetValue(static_cast<CFBooleanRef>(plist)) ? "true" : "false");
    if (type == CFNumberGetTypeID()) {
      auto number = static_cast<CFNumberRef>(plist);
      if (CFNumberIsFloatType(number)) {
        double v = 0;
        CFNumberGetValue(number, kCFNumberFloat64Type, &v);
        return leaf("real", formatReal(v));
      }
      int64_t v = 0;
      CFNumberGetValue(number, kCFNumberSInt64Type, &v);
      return leaf("integer", std::to_string(v));
    }
    if (type == CFDataGetTypeID()) return data(static_cast<CFDataRef>(plist), depth);
    if (type == CFDateGetTypeID())
      return leaf("date", formatDate(CFDateGetAbsoluteTime(static_cast<CFDateRef>(plist))));
    if (type == CFArrayGetTypeID()) return array(static_cast<CFArrayRef>(plist), depth);
    if (type == CFDictionaryGetTypeID()) return dict(static_cast<CFDictionaryRef>(plist), depth);
    return fail("not a property-list object");
  }

  bool array(CFArrayRef array, int depth) {
    if (xmlTextWriterStartElement(w_, X("array")) < 0) return false;
    for (CFIndex i = 0, n = CFArrayGetCount(array); i < n; ++i)
      if (!value(CFArrayGetValueAtIndex(array, i), depth + 1)) return false;
    return xmlTextWriterEndElement(w_) >= 0;
  }

  bool dict(CFDictionaryRef dict, int depth) {
    CFIndex count = CFDictionaryGetCount(dict);
    std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
    CFDictionaryGetKeysAndValues(dict, keys.data(), values.data());
    std::vector<size_t> order(static_cast<size_t>(count));
    for (size_t i = 0; i < order.size(); ++i) {
      if (CFGetTypeID(keys[i]) != CFStringGetTypeID()) return fail("a dictionary key is not a string");
      order[i] = i;
    }
    // Sorted keys make the output the same on every run.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return str::chars(static_cast<CFStringRef>(keys[a])) < str::chars(static_cast<CFStringRef>(keys[b]));
    });
    if (xmlTextWriterStartElement(w_, X("dict")) < 0) return false;
    for (size_t i : order)
      if (!string("key", static_cast<CFStringRef>(keys[i])) || !value(values[i], depth + 1)) return false;
    return xmlTextWriterEndElement(w_) >= 0;
  }

  xmlTextWriterPtr w_;
  std::string error_;
};

// The writer's output goes straight into the data object returned, a few
// kilobytes at a time: no buffer of the whole text beside it.
int appendToData(void* context, const char* bytes, int length) {
  auto* data = static_cast<CFMutableDataRef>(context);
  const CFIndex before = CFDataGetLength(data);
  try {
    CFDataAppendBytes(data, reinterpret_cast<const UInt8*>(bytes), length);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return CFDataGetLength(data) == before + length ? length : -1;
}

}  // namespace
}  // namespace cf::plist

extern "C" {

CFDataRef CFPropertyListCreateData(CFAllocatorRef, CFPropertyListRef propertyList,
                                   CFPropertyListFormat format, CFOptionFlags, CFErrorRef* error) {
  using namespace cf::plist;
  if (error) *error = nullptr;
  if (format != kCFPropertyListXMLFormat_v1_0) {
    setError(error, kCFPropertyListWriteInvalidError, "only the XML format is written");
    return nullptr;
  }
  CFMutableDataRef data = CFDataCreateMutable(nullptr, 0);
  xmlOutputBufferPtr out = data ? xmlOutputBufferCreateIO(appendToData, nullptr, data, nullptr) : nullptr;
  xmlTextWriterPtr writer = out ? xmlNewTextWriter(out) : nullptr;
  if (!writer) {
    if (out) xmlOutputBufferClose(out);
    if (data) CFRelease(data);
    setError(error, kCFPropertyListWriteInvalidError, "out of memory");
    return nullptr;
  }
  xmlTextWriterSetIndent(writer, 1);
  xmlTextWriterSetIndentString(writer, reinterpret_cast<const xmlChar*>("\t"));
  Writer plist(writer);
  bool ok = plist.document(propertyList);
  xmlFreeTextWriter(writer);  // flushes into the data and closes the output
  if (ok) return data;
  setError(error, kCFPropertyListWriteInvalidError, plist.error().empty() ? "cannot write" : plist.error());
  CFRelease(data);
  return nullptr;
}

Boolean CFPropertyListIsValid(CFPropertyListRef plist, CFPropertyListFormat format) {
  if (!plist || format != kCFPropertyListXMLFormat_v1_0) return false;
  CFDataRef data = CFPropertyListCreateData(nullptr, plist, format, 0, nullptr);
  if (!data) return false;
  CFRelease(data);
  return true;
}

}  // extern "C"
