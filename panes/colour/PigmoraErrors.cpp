/*
 * Maps each colour error code to the key of its text with a linear scan of a fixed table, then
 * turns that key into a localized string from the plug-in bundle's error strings table.
 * PigmoraErrorString depends on ErrorKey: a code that is not in the table gives a null key, so no
 * string is made and no lookup happens.
 */
#include "PigmoraErrors.h"

#include "PigmoraText.h"
#include "platform/cfowned.h"
#include "plugin/PDEBundle.h"

namespace {

// One table row: the code and the key that names its text in the strings table.
struct ErrorText {
  uint32_t code;
  const char* key;
};

// ErrorKey returns the first row whose code matches, so each code must stay unique to reach its
// own key. The order of the rows does not matter.
constexpr ErrorText kErrorTexts[] = {
    {kPigmoraNoErr, "kPigmoraNoErr"},
    {kPigmoraNoBundleErr, "kPigmoraNoBundleErr"},
    {kPigmoraPPDInitErr, "kPigmoraPPDInitErr"},
    {kPigmoraServerNameErr, "kPigmoraServerNameErr"},
    {kPigmoraConnErr, "kPigmoraConnErr"},
    {kPigmoraPrinterNameErr, "kPigmoraPrinterNameErr"},
    {kPigmoraNotSupportedErr, "kPigmoraNotSupportedErr"},
    {kPigmoraNIBErr, "kPigmoraNIBErr"},
    {kPigmoraWindowErr, "kPigmoraWindowErr"},
    {kPigmoraItemsListInitErr, "kPigmoraItemsListInitErr"},
    {kPigmoraControlNotFoundErr, "kPigmoraControlNotFoundErr"},
    {kPigmoraVestronaInitErr, "kPigmoraVestronaInitErr"},
    {kPigmoraDeviceErr, "kPigmoraDeviceErr"},
    {kPigmoraMeltrinFeaturesErr, "kPigmoraMeltrinFeaturesErr"},
    {kPigmoraSessionErr, "kPigmoraSesssionErr"},  // the key is spelled so in the table
    {kPigmoraInvalidItemsListErr, "kPigmoraInvalidItemsListErr"},
    {kPigmoraRolldownNotFoundErr, "kPigmoraRolldownNotFoundErr"},
    {kPigmoraNoControlsErr, "kPigmoraNoControlsErr"},
    {kPigmoraItemsNotInitialized, "kPigmoraItemsNotInitialized"},
    {kPigmoraPPDErr, "kPigmoraPPDErr"},
    {kPigmoraMemoryErr, "kPigmoraMemoryErr"},
    {kPigmoraBidiPPDErr, "kPigmoraBidiPPDErr"},
    {kPigmoraParamErr, "kPigmoraParamErr"},
    {kPigmoraHostNotFoundErr, "kPigmoraHostNotFoundErr"},
    {kPigmoraServerErr, "kPigmoraServerErr"},
    {kPigmoraSettingsReadErr, "kPigmoraSettingsReadErr"},
    {kPigmoraUserCancelErr, "kPigmoraUserCancelErr"},
    {kPigmoraGeneralErr, "kPigmoraGeneralErr"},
};

}  // namespace

const char* PigmoraErrors::ErrorKey(uint32_t code) {
  // Linear scan. For example, 1001 gives "kPigmoraUserCancelErr" and 999 gives null.
  for (const ErrorText& entry : kErrorTexts) {
    if (entry.code == code) return entry.key;
  }
  return nullptr;
}

CFStringRef PigmoraErrors::PigmoraErrorString(uint32_t code) {
  // The key string is held only for the lookup. The string the lookup returns goes to the caller.
  CFOwned<CFStringRef> key(pigmora::CreateString(ErrorKey(code)));
  if (!key.get()) return nullptr;
  return PDEBundle::GetLocalizedCFStringFromFile(key.get(), CFStringMakeConstantString(kErrorStringFile));
}
