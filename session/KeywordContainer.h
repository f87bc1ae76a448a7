// What a colour-settings session keeps of one of the server's colour keys:
// the key, its localized name, its default value and its values in the
// server's order, each value a MenuItemsTriplet. The session owns its
// containers; each container owns its triplets and their strings. Used by
// one thread at a time (the one that walked the session).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "base/CString.h"
#include "platform/corefoundation.h"

// One value of a colour key: the value as the server sent it (it becomes
// the option keyword of a pop-up item), its display name, and a second copy
// of the value that nothing reads.
class MenuItemsTriplet {
 public:
  // Copies the two texts and takes the display name; without one, the name
  // is made from the local string (Mac Roman, so every byte converts).
  MenuItemsTriplet(const char* localString, CFStringRef displayName, const char* settingString);
  virtual ~MenuItemsTriplet();
  MenuItemsTriplet(const MenuItemsTriplet&) = delete;
  MenuItemsTriplet& operator=(const MenuItemsTriplet&) = delete;

  const char* GetLocalString() const { return mLocalString; }
  // Owned by the triplet; null only when no string could be made.
  CFStringRef GetDisplayName() const { return mDisplayName; }

 private:
  CString mLocalString;
  CFStringRef mDisplayName;
  CString mSettingString;
};

class KeywordContainer {
 public:
  // Room of the keyword and default fields: 255 bytes and a NUL.
  static constexpr size_t kFieldSize = 256;
  using SettingIterator = std::vector<std::unique_ptr<MenuItemsTriplet>>::const_iterator;

  // Copies the keyword (at most 255 bytes); no name, an empty default, no
  // settings.
  explicit KeywordContainer(const char* keyword);
  virtual ~KeywordContainer();
  KeywordContainer(const KeywordContainer&) = delete;
  KeywordContainer& operator=(const KeywordContainer&) = delete;

  // Takes the name (replacing and releasing an earlier one); without one,
  // the name is made from the keyword (Mac Roman).
  void SetLocalizedName(CFStringRef name);
  // Copies at most 255 bytes of text (null: empty) and terminates.
  void SetDefaultItem(const char* text);
  // Appends a triplet of copies of the two texts, taking the display name.
  void AddSettingString(const char* localString, CFStringRef displayName, const char* settingString);

  const char* GetKeyword() const { return mKeyword; }
  const char* GetDefaultItem() const { return mDefaultItem; }
  // Owned by the container; null until set.
  CFStringRef GetLocalizedName() const { return mLocalizedName; }
  // The values in the server's order.
  SettingIterator FirstSetting() const { return mSettings.begin(); }
  SettingIterator EndSetting() const { return mSettings.end(); }
  size_t SettingCount() const { return mSettings.size(); }

 private:
  char mKeyword[kFieldSize] = {};
  CFStringRef mLocalizedName = nullptr;
  char mDefaultItem[kFieldSize] = {};
  std::vector<std::unique_ptr<MenuItemsTriplet>> mSettings;
};
