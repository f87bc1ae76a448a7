// What the property-list reader refuses while libxml2 reads a document, so
// that a hostile file costs time and memory linear in its size:
// - nesting deeper than the format's values can go (the parser is told to
//   take text nodes of any size, which also lifts its own nesting limit);
// - attributes beyond the format's (<plist version="1.0">; its other
//   elements have none), counted in the text before the parser sees it,
//   because its check for repeated attributes takes time quadratic in their
//   number;
// - entity declarations (what the parser builds stays within the size of
//   its input).
// After the first fatal error the parser is given no more text, so what
// it reads without calling back (it calls nothing after such an error) is
// at most what it already holds.
#pragma once

#include <libxml/parser.h>

#include <optional>
#include <string>
#include <string_view>

#include "cf/plist_format.h"

namespace cf::plist {

// <plist> and kMaxDepth levels of values below it.
inline constexpr int kMaxElementDepth = kMaxDepth + 1;
// No start tag reaches the parser with more attributes than this, and no
// document with more attribute declarations (their defaults join every
// start tag's attributes). The format's own limits, one attribute on
// <plist> and none elsewhere, are then held on the parser's view of each
// element; the scan leaves room above them because it also counts what
// looks like a start tag inside comments and CDATA sections.
inline constexpr int kAttributeBound = 16;

// Why the text is refused before parsing: a start tag with more than
// kAttributeBound attributes, counted after every '<' that may begin one.
std::optional<std::string> ScanStartTags(std::string_view text);

// Holds the limits on one parse: installs its callbacks into the context's
// SAX handler and keeps its state in the context's _private, both for the
// guard's lifetime, which must cover the parse.
class ParseGuard {
 public:
  explicit ParseGuard(xmlParserCtxtPtr context);
  ParseGuard(const ParseGuard&) = delete;
  ParseGuard& operator=(const ParseGuard&) = delete;

  // Why the guard stopped the parse; empty when it did not.
  const std::string& Refusal() const { return refusal_; }
  // The message of the parser's first fatal error; empty when none.
  const std::string& FirstError() const { return firstError_; }
  // False once the document cannot be accepted: give the parser no more.
  bool Reading() const { return refusal_.empty() && context_->wellFormed; }

 private:
  static ParseGuard& Of(void* context);
  void Refuse(const std::string& why);

  static void StartElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                           int namespaceCount, const xmlChar** namespaces, int attributeCount,
                           int defaultedCount, const xmlChar** attributes);
  static void EndElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri);
  static void AttributeDeclaration(void* context, const xmlChar* element, const xmlChar* name, int type,
                                   int defaultType, const xmlChar* defaultValue, xmlEnumerationPtr values);
  static void EntityDeclaration(void* context, const xmlChar* name, int type, const xmlChar* publicId,
                                const xmlChar* systemId, xmlChar* content);
  static void Error(void* context, xmlErrorPtr error);

  xmlParserCtxtPtr context_;
  int depth_ = 0;
  int attributeDeclarations_ = 0;
  std::string refusal_;
  std::string firstError_;
};

}  // namespace cf::plist
