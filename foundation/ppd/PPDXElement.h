// PPDXElement: the abstract named element every option object derives from.
// Elements nest: a control's parent is its roll-down, a roll-down's its
// scroll pane, a scroll pane's its property page; an element without a
// parent is an orphan. The document owns every element; a parent link never
// owns. Used on the dialog's thread (the colour pane's worker may add
// server-fed pop-ups while the dialog thread leaves the model alone).
#pragma once

#include <cstdint>
#include <memory>

#include "base/CString.h"
#include "platform/types.h"
#include "ppd/DisplayOptions.h"

class Settings;

class PPDXElement {
 public:
  // Copies keyword and user name when they are non-null and non-empty (an
  // empty text leaves the field absent); no parent.
  PPDXElement(const char* keyword, const char* userName, const bool& visible);
  // Rebuilds the element part from its records under id; a saved parent
  // keyword waits in SavedParentName() until the model resolves it.
  PPDXElement(Settings& settings, const int32_t& id);
  virtual ~PPDXElement();
  PPDXElement(const PPDXElement&) = delete;
  PPDXElement& operator=(const PPDXElement&) = delete;

  // The texts, or null when absent.
  const char* Keyword() const { return mKeyword; }
  const char* UserName() const { return mUserName; }

  bool IsVisible() const { return mVisible; }
  bool IsOrphan() const { return mParent == nullptr; }
  PPDXElement* GetParent() const { return mParent; }
  void SetParent(PPDXElement* parent) { mParent = parent; }

  // Whether the filtered walks show this element under the given filter.
  virtual bool OkayToDisplay(const _DISPLAY_OPTIONS_& options) const;
  // Writes the element's records under id; returns the status of the last
  // record written (0 on success).
  virtual OSStatus Save(Settings& settings, const int32_t& id);

  // The parent keyword read back from a saved model, until it is resolved
  // (null when none). The model clears it once it has been looked up.
  const char* SavedParentName() const { return mSavedParent; }
  void ClearSavedParentName() { mSavedParent.ClearBuffer(); }

 protected:
  // Replaces the user name by a copy of text (absent for null or "").
  void SetUserName(const char* text);

 private:
  // Each text is absent while its string has no buffer.
  CString mKeyword;
  CString mUserName;
  bool mVisible = false;
  PPDXElement* mParent = nullptr;
  CString mSavedParent;
};

// A new string holding a copy of text, or null for a null or empty text or
// when memory runs out.
std::unique_ptr<CString> CopyText(const char* text);
