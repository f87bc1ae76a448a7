// TrayInfo and DeviceColorInfo: what the printer-status query reads of a
// device's paper trays and colorant supplies (ServerDevice::FetchTrayInfo,
// FetchColorInfo, UpdateDeviceInfo; the reads are in DeviceStatus.cpp).
//
// What the server reports is outside input: a device reads at most
// kMaxTrays trays and kMaxColorants colorants, however many the server
// counts, and keeps at most kMaxServerTextBytes of every text it reads.
//
// Threads: made, read and deleted on the thread that owns the connection.
#pragma once

#include <cstdint>

#include "platform/corefoundation.h"

// The trays and colorants the status display shows.
constexpr int32_t kMaxTrays = 8;
constexpr int32_t kMaxColorants = 7;
// The longest server text kept, in bytes of the application's encoding
// (cut at a character boundary).
constexpr CFIndex kMaxServerTextBytes = 255;

// A copy of text cut to kMaxServerTextBytes bytes of the application's
// encoding at a character boundary (the text itself, retained, when it
// fits); null for null. The caller releases it.
CFStringRef CreateBoundedServerText(CFStringRef text);

class TrayInfo {
 public:
  // Takes over the three strings (each may be null). Current level 0.
  TrayInfo(CFStringRef trayName, CFStringRef mediaName, CFStringRef mediaType, int32_t maxLevel);
  ~TrayInfo();
  TrayInfo(const TrayInfo&) = delete;
  TrayInfo& operator=(const TrayInfo&) = delete;

  // Borrowed; may be null.
  CFStringRef GetTrayName() const { return mTrayName; }
  CFStringRef GetMediaName() const { return mMediaName; }
  CFStringRef GetMediaType() const { return mMediaType; }
  int32_t GetMaxLevel() const { return mMaxLevel; }
  int32_t GetCurrentLevel() const { return mCurrentLevel; }
  // Stores the level as the server reports it, the Printer MIB's negative
  // levels (-1 other, -2 unknown, -3 some remaining) and a level above the
  // maximum included, so that the status display can tell them from an
  // empty tray.
  void SetTrayLevel(int32_t level) { mCurrentLevel = level; }

 private:
  CFStringRef mTrayName;
  CFStringRef mMediaName;
  CFStringRef mMediaType;
  int32_t mMaxLevel;
  int32_t mCurrentLevel = 0;
};

class DeviceColorInfo {
 public:
  // Takes over the name: the raw attribute value ("ATTR_VPMCV6"), may be
  // null.
  DeviceColorInfo(CFStringRef colorName, int32_t maxCapacity, int32_t currentLevel);
  virtual ~DeviceColorInfo();
  DeviceColorInfo(const DeviceColorInfo&) = delete;
  DeviceColorInfo& operator=(const DeviceColorInfo&) = delete;

  // Borrowed; may be null.
  CFStringRef GetColorName() const { return mColorName; }
  int32_t GetMaxCapacity() const { return mMaxCapacity; }
  int32_t GetCurrentLevel() const { return mCurrentLevel; }
  // Any value, the Printer MIB's negative ones included: the display turns
  // them into percentages.
  void SetCurrentLevel(int32_t level) { mCurrentLevel = level; }

 private:
  CFStringRef mColorName;
  int32_t mMaxCapacity;
  int32_t mCurrentLevel;
};
