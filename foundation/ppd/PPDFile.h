// PPDFile: the PPD file on disk, a FileMac.
#pragma once

#include "platform/corefoundation.h"
#include "settings/FileMac.h"

class PPDFile : public FileMac {
 public:
  PPDFile(int16_t volume, int32_t directory, const char* name);
  // The file the URL names. A URL that names no existing file gives a
  // specification of volume 0, directory 0 and an empty name, which names no
  // file: its data fork cannot be opened.
  explicit PPDFile(CFURLRef url);
  ~PPDFile() override;
};

// The FSSpec of the file a URL names, from the URL's file reference and
// its catalog information; false (spec untouched) when there is none.
bool convertURLtoFSSpec(CFURLRef url, FSSpec* spec);
