/*
 * Implements the keyword container and its triplets. Fixed fields are filled by CopyField, which
 * cuts the text and always terminates it. Display names come from NameOrText, which falls back to
 * a Mac Roman copy of the byte text when no name is given.
 */
#include "session/KeywordContainer.h"

#include <cstring>

namespace {

// Copies at most size - 1 bytes of text (null: none) and terminates.
void CopyField(char* field, size_t size, const char* text) {
  // strnlen with size - 1 stops at the field's last byte. With a 256-byte field, a 300-byte text
  // keeps 255 bytes and the NUL lands at index 255.
  size_t length = text != nullptr ? strnlen(text, size - 1) : 0;
  std::memcpy(field, text != nullptr ? text : "", length);
  field[length] = '\0';
}

CFStringRef NameOrText(CFStringRef name, const char* text) {
  // A given name is taken over as it stands. Only a missing name with text present makes a new
  // string, which its holder then owns and releases.
  if (name != nullptr || text == nullptr) return name;
  return CFStringCreateWithCString(nullptr, text, kCFStringEncodingMacRoman);
}

}  // namespace

MenuItemsTriplet::MenuItemsTriplet(const char* localString, CFStringRef displayName, const char* settingString)
    : mLocalString(localString), mDisplayName(NameOrText(displayName, localString)), mSettingString(settingString) {}

MenuItemsTriplet::~MenuItemsTriplet() {
  if (mDisplayName != nullptr) CFRelease(mDisplayName);
}

KeywordContainer::KeywordContainer(const char* keyword) { CopyField(mKeyword, kFieldSize, keyword); }

KeywordContainer::~KeywordContainer() {
  // Each triplet destroyed here releases its own display name.
  mSettings.clear();
  if (mLocalizedName != nullptr) CFRelease(mLocalizedName);
}

void KeywordContainer::SetLocalizedName(CFStringRef name) {
  // The fallback is made from the stored keyword, which is already cut to 255 bytes.
  CFStringRef kept = NameOrText(name, mKeyword);
  if (mLocalizedName != nullptr) CFRelease(mLocalizedName);
  mLocalizedName = kept;
}

void KeywordContainer::SetDefaultItem(const char* text) { CopyField(mDefaultItem, kFieldSize, text); }

void KeywordContainer::AddSettingString(const char* localString, CFStringRef displayName,
                                        const char* settingString) {
  mSettings.push_back(std::make_unique<MenuItemsTriplet>(localString, displayName, settingString));
}
