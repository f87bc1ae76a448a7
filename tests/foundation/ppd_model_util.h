// Helpers for the option-model tests: building flag and item lists the way
// the parser hands them over, and rendering a control's PostScript through
// the size protocol.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "base/CString.h"
#include "base/PointerList.h"
#include "ppd/PPDXControl.h"
#include "ppd/PPDXPopupControl.h"

namespace ppdtest {

// A malloc copy of text's bytes (no terminator), as the parser makes; null
// for "".
inline unsigned char* Block(const std::string& text) {
  if (text.empty()) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(text.size()));
  std::memcpy(block, text.data(), text.size());
  return block;
}

// Fills list with new CString flag words (the control takes them).
inline PointerList& Flags(PointerList& list, std::initializer_list<const char*> words) {
  for (const char* word : words) list.PushBack(new CString(word));
  return list;
}

inline _PopupItem* Item(const char* keyword, const char* name, const std::string& ps,
                        bool selected = false) {
  auto* item = new _PopupItem;
  item->keyword = keyword;
  item->userName = name;
  item->postScript.Take(Block(ps), int32_t(ps.size()));
  item->selected = selected;
  return item;
}

// The items' selected flags, "1" or "0" each, in item order.
inline std::string SelectedFlags(PPDXPopupControl& popup) {
  std::string flags;
  for (_PopupItem* item = popup.FirstItem(); item; item = popup.NextItem()) flags += item->selected ? '1' : '0';
  return flags;
}

// The control's PostScript through the size protocol: the sizing call and
// the writing call must agree, and nothing may be written past the count.
inline std::string PS(PPDXControl& control) {
  int32_t size = control.PostScript(nullptr);
  EXPECT_GE(size, 0);
  std::string out(size_t(size) + 8, '\x7F');
  int32_t written = control.PostScript(reinterpret_cast<unsigned char*>(out.data()));
  EXPECT_EQ(written, size) << "the size protocol's two calls disagree";
  EXPECT_EQ(out.substr(size_t(size)), std::string(8, '\x7F')) << "wrote past the count";
  return out.substr(0, size_t(size));
}

}  // namespace ppdtest
