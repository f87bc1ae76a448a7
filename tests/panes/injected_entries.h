// The PostScript a pane handed to the print pipeline: the fragments of the
// injection file that a print-settings ticket names under a plug-in's data
// key.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/cf_test_util.h"
#include "platform/printing.h"
#include "ticket/InjectionFile.h"

// The fragments as "site: bytes", in file order; empty when the ticket has
// no item under the key.
inline std::vector<std::string> InjectedEntries(PMTicketRef settings, CFStringRef dataKey) {
  std::vector<std::string> out;
  CFStringRef path = nullptr;
  if (!settings || PMTicketGetCFString(settings, kPMTopLevel, kPMTopLevel, dataKey, &path) != noErr) return out;
  std::ifstream in(utf8(path), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string file = bytes.str();
  Owned<CFDataRef> data(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(file.data()), CFIndex(file.size())));
  std::vector<InjectionEntry> entries;
  EXPECT_TRUE(ReadInjectionFileData(data, entries)) << file;
  for (const InjectionEntry& e : entries)
    out.push_back(std::to_string(e.site) + ": " + std::string(e.bytes.begin(), e.bytes.end()));
  return out;
}
