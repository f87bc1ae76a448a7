#include "cf/plist_guard.h"

#include <libxml/SAX2.h>

#include <cstring>

namespace cf::plist {
namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool nameCharacter(char c) {
  return !blank(c) && c != '/' && c != '>' && c != '<' && c != '=' && c != '"' && c != '\'';
}

// The attributes libxml2 collects for a start tag at text[at]: it reads
// them while they follow one another as  S Name S? = S? "value"  (a '<'
// ends a value); what does not is the end of the tag or a fatal error,
// after which the parser is given no more text (ParseGuard) and collects
// at most what it already holds. Names are taken loosely, which can only
// count more. Counting stops past the bound.
int attributesAfter(std::string_view text, size_t at) {
  const size_t n = text.size();
  size_t i = at + 1;
  if (i >= n || text[i] == '!' || text[i] == '?' || text[i] == '/') return 0;
  auto skip = [&](size_t from, bool (*in)(char)) {
    while (from < n && in(text[from])) ++from;
    return from;
  };
  i = skip(i, nameCharacter);
  int count = 0;
  while (count <= kAttributeBound) {
    const size_t nameStart = skip(i, blank);
    if (nameStart == i) break;
    const size_t nameEnd = skip(nameStart, nameCharacter);
    if (nameEnd == nameStart) break;
    i = skip(nameEnd, blank);
    if (i >= n || text[i] != '=') break;
    i = skip(i + 1, blank);
    if (i >= n || (text[i] != '"' && text[i] != '\'')) break;
    const char quote[] = {text[i], '<', '\0'};
    const size_t close = text.find_first_of(quote, i + 1);
    ++count;
    if (close == std::string_view::npos || text[close] == '<') break;
    i = close + 1;
  }
  return count;
}

}  // namespace

std::optional<std::string> ScanStartTags(std::string_view text) {
  // Every walk ends before the next '<', so the scan reads the text once.
  for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1))
    if (attributesAfter(text, at) > kAttributeBound)
      return "a start tag with more than " + std::to_string(kAttributeBound) + " attributes";
  return std::nullopt;
}

ParseGuard::ParseGuard(xmlParserCtxtPtr context) : context_(context) {
  context->_private = this;
  xmlSAXHandler* sax = context->sax;
  sax->startElementNs = StartElement;
  sax->endElementNs = EndElement;
  sax->attributeDecl = AttributeDeclaration;
  sax->entityDecl = EntityDeclaration;
  sax->serror = Error;
}

ParseGuard& ParseGuard::Of(void* context) {
  return *static_cast<ParseGuard*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

void ParseGuard::Refuse(const std::string& why) {
  if (refusal_.empty()) refusal_ = why;
  xmlStopParser(context_);
}

void ParseGuard::StartElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                              int namespaceCount, const xmlChar** namespaces, int attributeCount,
                              int defaultedCount, const xmlChar** attributes) {
  ParseGuard& guard = Of(context);
  if (++guard.depth_ > kMaxElementDepth) return guard.Refuse("nesting too deep");
  const char* name = reinterpret_cast<const char*>(localName);
  // Namespace declarations are attributes in the text; the parser counts
  // them apart.
  const bool plist = std::strcmp(name, "plist") == 0;
  if (attributeCount + namespaceCount > (plist ? 1 : 0))
    return guard.Refuse(plist ? std::string("more than one attribute on <plist>")
                              : "attributes on <" + std::string(name) + ">");
  xmlSAX2StartElementNs(context, localName, prefix, uri, namespaceCount, namespaces, attributeCount,
                        defaultedCount, attributes);
}

void ParseGuard::EndElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri) {
  --Of(context).depth_;
  xmlSAX2EndElementNs(context, localName, prefix, uri);
}

void ParseGuard::AttributeDeclaration(void* context, const xmlChar* element, const xmlChar* name, int type,
                                      int defaultType, const xmlChar* defaultValue, xmlEnumerationPtr values) {
  // The declaration takes the values whatever happens next.
  xmlSAX2AttributeDecl(context, element, name, type, defaultType, defaultValue, values);
  ParseGuard& guard = Of(context);
  if (++guard.attributeDeclarations_ > kAttributeBound)
    guard.Refuse("more than " + std::to_string(kAttributeBound) + " attribute declarations");
}

// A property list declares no entities. Refusing every declaration keeps
// what the parser builds within the size of its input, which lets it take
// text nodes of any length (a large <data>) without letting entities
// multiply.
void ParseGuard::EntityDeclaration(void* context, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
  Of(context).Refuse("entity declarations are not read");
}

void ParseGuard::Error(void* context, xmlErrorPtr error) {
  ParseGuard& guard = Of(context);
  if (!error || error->level != XML_ERR_FATAL || !guard.firstError_.empty() || !error->message) return;
  guard.firstError_ = error->message;
  while (!guard.firstError_.empty() && guard.firstError_.back() == '\n') guard.firstError_.pop_back();
}

}  // namespace cf::plist
