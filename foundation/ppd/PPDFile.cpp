#include "ppd/PPDFile.h"

namespace {

FSSpec SpecOfURL(CFURLRef url) {
  FSSpec spec{};
  convertURLtoFSSpec(url, &spec);
  return spec;
}

}  // namespace

PPDFile::PPDFile(int16_t volume, int32_t directory, const char* name)
    : FileMac(volume, directory, name) {}

PPDFile::PPDFile(CFURLRef url) : FileMac(SpecOfURL(url)) {}

PPDFile::~PPDFile() = default;

bool convertURLtoFSSpec(CFURLRef url, FSSpec* spec) {
  FSRef ref;
  if (!url || !spec || !CFURLGetFSRef(url, &ref)) return false;
  return FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, spec, nullptr) == noErr;
}
