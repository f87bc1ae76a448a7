// Helpers for the PPD parser's tests: opening fixtures and texts as
// documents, and rendering a parsed model and its errors as text lines, so
// that a test compares a whole model with one expected listing.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/corefoundation.h"
#include "ppd/VEKPPD.h"
#include "../support/temp_directory.h"

namespace ppdparse {

struct ReleaseDocument {
  void operator()(VEKPPD* document) const {
    if (document) document->Release();
  }
};
using Document = std::unique_ptr<VEKPPD, ReleaseDocument>;

inline const _PARSE_OPTIONS_ kKeepAll = _PARSE_OPTIONS_(kParseOrphans | kParseHidden);
inline const _PARSE_OPTIONS_ kKeepNone = _PARSE_OPTIONS_(0);

inline std::string Fixture(const std::string& name) {
  return std::string(VEK_FIXTURES) + "/ppd/" + name;
}

struct CFReleaser {
  void operator()(const void* ref) const {
    if (ref) CFRelease(ref);
  }
};
using URL = std::unique_ptr<std::remove_pointer_t<CFURLRef>, CFReleaser>;
using Array = std::unique_ptr<std::remove_pointer_t<CFArrayRef>, CFReleaser>;

inline URL URLOf(const std::string& path) {
  return URL(CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(path.c_str()), CFIndex(path.size()), false));
}

// An array of the names as platform strings.
Array Names(const std::vector<std::string>& names);

inline Document Open(const std::string& path, _PARSE_OPTIONS_ options, CFArrayRef names = nullptr) {
  URL url = URLOf(path);
  return Document(new VEKPPD(url.get(), options, names));
}

// Writes PPD texts into files of a private folder and opens them.
class Texts {
 public:
  Texts() : mDir("vek-ppd") {}
  std::string Write(const std::string& text, const std::string& name = "test.ppd") {
    std::string path = mDir.path() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  Document Parse(const std::string& text, _PARSE_OPTIONS_ options = kKeepNone) {
    return Open(Write(text), options);
  }

 private:
  TempDirectory mDir;
};

// "*PPD-Adobe: "4.3"" and a line break, then body.
inline std::string PPD(const std::string& body) { return "*PPD-Adobe: \"4.3\"\n" + body; }

// Every error as "code text" with " fatal" for a fatal one.
std::vector<std::string> Errors(VEKPPD& document);
// The model, one line per page, group and control (with its kind's
// values), in collection order, whatever the display filter.
std::vector<std::string> Describe(VEKPPD& document);

}  // namespace ppdparse
