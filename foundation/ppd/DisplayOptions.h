// The display filter: which elements the filtered walks of the option model
// see. One process-wide value per bundle (each bundle links its own copy of
// this library), 0 when the bundle is loaded. VEKPPD::Options() reads and
// sets it. Plain byte, no lock: only the dialog's thread switches it.
#pragma once

#include <cstdint>

enum _DISPLAY_OPTIONS_ : uint8_t {
  kDisplayVisibleNoOrphans = 0,  // visible elements that have a parent
  kDisplayVisible = 1,           // visible elements, orphans too
  kDisplayNoOrphans = 2,         // elements that have a parent, hidden ones too
  kDisplayAll = 3,               // every element
};

class DisplayOptions {
 public:
  static _DISPLAY_OPTIONS_ Get() { return sDisplayOptions; }
  static void Set(_DISPLAY_OPTIONS_ options) { sDisplayOptions = options; }

 private:
  static _DISPLAY_OPTIONS_ sDisplayOptions;
};

// Sets the filter for the scope and puts back the value it found, so no
// operation leaves a changed filter behind.
class ScopedDisplayOptions {
 public:
  explicit ScopedDisplayOptions(_DISPLAY_OPTIONS_ options) : mSaved(DisplayOptions::Get()) {
    DisplayOptions::Set(options);
  }
  ~ScopedDisplayOptions() { DisplayOptions::Set(mSaved); }
  ScopedDisplayOptions(const ScopedDisplayOptions&) = delete;
  ScopedDisplayOptions& operator=(const ScopedDisplayOptions&) = delete;

 private:
  _DISPLAY_OPTIONS_ mSaved;
};
