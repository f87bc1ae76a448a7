// Helpers shared by the control handlers of VEKPPD.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/CString.h"
#include "base/PointerList.h"
#include "ppd/PPDX.h"

namespace vekppd {

inline bool Equal(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

inline bool StartsWith(const char* text, const char* prefix) {
  return text && prefix && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The four keywords that open a UI block and the four that close one.
bool IsOpenUIKeyword(const char* keyword);
bool IsCloseUIKeyword(const char* keyword);

// The signed decimal number at the start of text, saturated to 32 bits; 0
// when text does not begin with one.
int32_t LeadingNumber(const char* text);

// Calls visit for every token of the line with the delimiters that is not
// empty once stripped, up to the first empty token: a delimiter right after
// another ends the words, as does the end of the line.
template <typename Visit>
void ForEachToken(PPDStream& line, const Delimiters& delimiters, Visit visit);

// The same, each word handed over as a view of the line's own bytes (visit
// takes a std::string_view): no copy per word.
template <typename Visit>
void ForEachWord(PPDStream& line, const Delimiters& delimiters, Visit visit);

// A malloc copy of count bytes; null for count 0 or when memory runs out.
inline unsigned char* CopyBytes(const char* bytes, unsigned long count) {
  if (count == 0) return nullptr;
  auto* copy = static_cast<unsigned char*>(std::malloc(count));
  if (copy) std::memcpy(copy, bytes, count);
  return copy;
}

// Owns the CString objects of a list that a control has not taken.
struct OwnedStrings {
  PointerList list;
  OwnedStrings() = default;
  OwnedStrings(const OwnedStrings&) = delete;
  OwnedStrings& operator=(const OwnedStrings&) = delete;
  ~OwnedStrings() { Clear(list); }
  static void Clear(PointerList& strings) {
    for (PointerListItr i = strings.Begin(); i != strings.End(); ++i) delete static_cast<CString*>(*i);
    strings.MakeEmpty();
  }
};

}  // namespace vekppd

#include "ppd/PPDStream.h"

template <typename Visit>
void vekppd::ForEachToken(PPDStream& line, const Delimiters& delimiters, Visit visit) {
  char token[kTokenSize];
  while (PPDX::NextToken(line, token, delimiters, true)) {
    if (token[0]) visit(token);
  }
}

template <typename Visit>
void vekppd::ForEachWord(PPDStream& line, const Delimiters& delimiters, Visit visit) {
  const char* p = line.Position();
  const char* const end = line.End();
  const char* const readable = line.ReadableEnd();
  char scratch[Delimiters::kBlock];
  for (;;) {
    const char* e = p;
    while (e < end && delimiters.HasBlocks() && readable - e >= Delimiters::kBlock) {
      const int n = delimiters.CopyBlock(e, scratch);
      e += n;
      if (n < Delimiters::kBlock) break;
    }
    // A block may have run past the data; bytes are taken one by one after it.
    if (e > end) e = end;
    while (e < end && delimiters.KindOf(*e) == Delimiters::kStore) ++e;
    if ((e < end && delimiters.KindOf(*e) != Delimiters::kDelimiter) || e - p >= kTokenSize - 1) {
      // A line break, a NUL byte or a full token: the tokenizer's own rules.
      line.Consume(p, false);
      ForEachToken(line, delimiters, [&visit](const char* word) { visit(std::string_view(word)); });
      return;
    }
    const bool atEnd = e == end;
    line.Consume(atEnd ? e : e + 1, atEnd);
    if (e == p) return;  // an empty word ends the words
    const char* first = p;
    while (first < e && (*first == ' ' || *first == '\t')) ++first;
    const char* last = e;
    while (last > first && (last[-1] == ' ' || last[-1] == '\t')) --last;
    if (last > first) visit(std::string_view(first, size_t(last - first)));
    p = line.Position();
  }
}
