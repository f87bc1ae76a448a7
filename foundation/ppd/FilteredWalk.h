// The walks over the model's collections. A collection keeps one cursor per
// list, shared by all its users, so two walks over one list disturb each
// other; callers never nest them.
#pragma once

#include "base/PointerList.h"
#include "ppd/PPDXElement.h"

namespace ppdwalk {

// Whether the cursor stands on an entry (not past the end, not unset).
inline bool OnEntry(PointerList& list, const PointerListItr& cursor) {
  return cursor.Node() && cursor != list.End();
}

// Moves the cursor one entry on; it stays put once past the end.
inline void Step(PointerList& list, PointerListItr& cursor) {
  if (OnEntry(list, cursor)) ++cursor;
}

// From the cursor on, steps over entries that are null or that the current
// display filter hides (read again for every entry); returns the entry under
// the cursor, null at the end. The lists hold PPDXElement pointers.
inline PPDXElement* SkipHidden(PointerList& list, PointerListItr& cursor) {
  for (; OnEntry(list, cursor); ++cursor) {
    auto* element = static_cast<PPDXElement*>(*cursor);
    if (element && element->OkayToDisplay(DisplayOptions::Get())) return element;
  }
  return nullptr;
}

// The same without the filter: null entries only are stepped over.
inline PPDXElement* SkipNull(PointerList& list, PointerListItr& cursor) {
  for (; OnEntry(list, cursor); ++cursor) {
    if (auto* element = static_cast<PPDXElement*>(*cursor)) return element;
  }
  return nullptr;
}

// Whether a keyword matches a search text: equal (exact) or containing it.
bool KeywordMatches(const char* keyword, const char* text, bool exact);

}  // namespace ppdwalk
