// The colour plug-in's error codes and their texts. Each code stands next
// to the key of its text in the strings table "PigmoraErr" of the plug-in's
// bundle; the texts are the bundle's.
#pragma once

#include <cstdint>

#include "platform/corefoundation.h"

enum PigmoraError : uint32_t {
  kPigmoraNoErr = 0,
  kPigmoraNoBundleErr = 1,
  kPigmoraPPDInitErr = 2,     // no option model
  kPigmoraServerNameErr = 3,  // no server name for a server build
  kPigmoraConnErr = 4,        // the connect to the server failed
  kPigmoraPrinterNameErr = 5,
  kPigmoraNotSupportedErr = 6,  // no colour roll-down or expert item; no colour product
  kPigmoraNIBErr = 7,
  kPigmoraWindowErr = 8,
  kPigmoraItemsListInitErr = 9,
  kPigmoraControlNotFoundErr = 10,
  kPigmoraVestronaInitErr = 11,     // no server connection object
  kPigmoraDeviceErr = 12,           // the server lists no device
  kPigmoraMeltrinFeaturesErr = 13,  // no server-information object
  kPigmoraSessionErr = 14,          // no colour-settings session
  kPigmoraInvalidItemsListErr = 15,
  kPigmoraRolldownNotFoundErr = 16,  // the model has no group collection
  kPigmoraNoControlsErr = 17,
  kPigmoraItemsNotInitialized = 18,
  kPigmoraPPDErr = 19,
  kPigmoraMemoryErr = 20,  // out of memory while building items
  kPigmoraBidiPPDErr = 21,
  kPigmoraParamErr = 22,  // a device-link step without its items
  kPigmoraHostNotFoundErr = 23,
  kPigmoraServerErr = 24,        // its text titles the error alert
  kPigmoraSettingsReadErr = 25,  // the walk of the server's colour settings failed
  kPigmoraUserCancelErr = 1001,  // the user cancelled a progress step
  kPigmoraGeneralErr = 1002,
};

class PigmoraErrors {
 public:
  // The strings table of the texts.
  static constexpr const char* kErrorStringFile = "PigmoraErr";

  // The key of a code's text, or null for a code outside the table.
  static const char* ErrorKey(uint32_t code);
  // A new string with the localized text of the code (the key itself when
  // the table lacks it), from the recorded plug-in bundle; null for a code
  // outside the table or without a bundle. The caller releases it.
  static CFStringRef PigmoraErrorString(uint32_t code);
};
