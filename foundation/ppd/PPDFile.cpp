/*
 * Builds PPDFile objects from a volume and directory, a URL or an FSSpec. It also converts URLs to
 * FSSpecs, optionally opening the data fork while doing so.
 */
#include "ppd/PPDFile.h"

#include <climits>

namespace {

FSSpec SpecOfURL(CFURLRef url) {
  // Zero-initialized so a failed conversion leaves volume 0, directory 0 and an empty name.
  FSSpec spec{};
  convertURLtoFSSpec(url, &spec);
  return spec;
}

}  // namespace

PPDFile::PPDFile(int16_t volume, int32_t directory, const char* name)
    : FileMac(volume, directory, name) {}

PPDFile::PPDFile(CFURLRef url) : FileMac(SpecOfURL(url)) {}

PPDFile::PPDFile(const FSSpec& spec) : FileMac(spec) {}

PPDFile::~PPDFile() = default;

void PPDFile::AdoptOpenFork(int16_t refNum) {
  mForkOpen = true;
  mRefNum = refNum;
}

bool convertURLtoFSSpec(CFURLRef url, FSSpec* spec) {
  FSRef ref;
  if (!url || !spec || !CFURLGetFSRef(url, &ref)) return false;
  return FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, spec, nullptr) == noErr;
}

bool openURLMakeFSSpec(CFURLRef url, FSSpec* spec, int16_t* fork) {
  // A path longer than PATH_MAX bytes makes CFURLGetFileSystemRepresentation fail, so the function
  // returns false.
  UInt8 path[PATH_MAX];
  if (!url || !spec || !fork || !CFURLGetFileSystemRepresentation(url, true, path, sizeof path)) return false;
  return StandInOpenDFMakeSpec(path, spec, fork) == noErr;
}
