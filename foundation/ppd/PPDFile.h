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
  // The file the FSSpec names, as for the URL's FSSpec.
  explicit PPDFile(const FSSpec& spec);
  ~PPDFile() override;

  // Takes a data fork opened for this file (closed with the file).
  void AdoptOpenFork(int16_t refNum);
};

// The FSSpec of the file a URL names, from the URL's file reference and
// its catalog information; false (spec untouched) when there is none.
bool convertURLtoFSSpec(CFURLRef url, FSSpec* spec);
// The same for a regular file, whose data fork it also opens for reading
// (*fork): the path is resolved once, on the open file. False, with nothing
// open and spec untouched, when the file cannot be opened so;
// convertURLtoFSSpec then tells what is there.
bool openURLMakeFSSpec(CFURLRef url, FSSpec* spec, int16_t* fork);
