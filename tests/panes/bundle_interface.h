// A pane's bundle loaded as the printing system loads it: its factory, its
// print-dialog-extension interface and the operations of that interface.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "../platform/cf_test_util.h"
#include "../support/temp_directory.h"
#include "base/CString.h"
#include "platform/printing.h"
#include "plugin/PlugInInterface.h"
#include "printers/VEKMeltrinPrinterPList.h"
#include "printserver/server.h"

class BundleInterface {
 public:
  explicit BundleInterface(const std::string& path) {
    Owned<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(path.c_str()), CFIndex(path.size()), true));
    mPlugIn = CFPlugInCreate(nullptr, url);
    Owned<CFUUIDRef> type(CFUUIDCreateFromString(nullptr, CFSTR(kDialogExtensionTypeIDStr)));
    Owned<CFArrayRef> factories(CFPlugInFindFactoriesForPlugInTypeInPlugIn(type, mPlugIn));
    if (!factories || CFArrayGetCount(factories) == 0) return;
    auto factory = static_cast<CFUUIDRef>(CFArrayGetValueAtIndex(factories, 0));
    mUnknown = static_cast<IUnknownVTbl**>(CFPlugInInstanceCreate(nullptr, factory, type));
    Owned<CFUUIDRef> interfaceID(CFUUIDCreateFromString(nullptr, CFSTR(kDialogExtensionIntfIDStr)));
    LPVOID result = nullptr;
    if (mUnknown && (*mUnknown)->QueryInterface(mUnknown, CFUUIDGetUUIDBytes(interfaceID), &result) == S_OK)
      mInterface = static_cast<PMPlugInHeaderInterface*>(result);
  }
  ~BundleInterface() {
    if (mInterface) {
      PMPlugInHeaderInterface* self = mInterface;
      ops()->plugInHeader.Release(&self);
    }
    if (mUnknown) (*mUnknown)->Release(mUnknown);
    if (mPlugIn) CFRelease(mPlugIn);
  }
  BundleInterface(const BundleInterface&) = delete;
  BundleInterface& operator=(const BundleInterface&) = delete;

  const PlugInIntfVTable* ops() const { return reinterpret_cast<const PlugInIntfVTable*>(mInterface->vtable); }
  bool IsValid() const { return mInterface != nullptr; }

 private:
  CFPlugInRef mPlugIn = nullptr;
  IUnknownVTbl** mUnknown = nullptr;
  PMPlugInHeaderInterface* mInterface = nullptr;
};

// A print server for a bundle's own copy of the client: that copy reads the
// server's port from meltrin.conf in the working directory at each connect,
// so the holder works in a folder with that file (the previous working
// directory back at the end). The printer "Office" is listed at the
// server's address in the preferences list.
class ServerForBundle {
 public:
  ServerForBundle(printserver::PrintServerConfig config, bool twoWay)
      : mServer(std::move(config)), mFolder("vekconf") {
    EXPECT_TRUE(mServer.start());
    std::ofstream(mFolder.path() + "/meltrin.conf") << "port=" << mServer.port() << "\n";
    EXPECT_NE(getcwd(mSaved, sizeof mSaved), nullptr);
    EXPECT_EQ(chdir(mFolder.path().c_str()), 0);
    VEKMeltrinPrinterPList list;
    CString name("Office"), address("127.0.0.1");
    EXPECT_TRUE(list.Add(&name, &address, twoWay) && list.Save());
  }
  // The queries let go end as the server stops.
  ~ServerForBundle() {
    EXPECT_EQ(chdir(mSaved), 0);
    mServer.stop();
  }
  ServerForBundle(const ServerForBundle&) = delete;
  ServerForBundle& operator=(const ServerForBundle&) = delete;

  printserver::PrintServer& Server() { return mServer; }

 private:
  printserver::PrintServer mServer;
  TempDirectory mFolder;
  char mSaved[4096] = {};
};

// One that accepts and never answers.
class SilentServerForBundle : public ServerForBundle {
 public:
  explicit SilentServerForBundle(bool twoWay) : ServerForBundle(Silent(), twoWay) {}

 private:
  static printserver::PrintServerConfig Silent() {
    printserver::PrintServerConfig config;
    config.silent = true;
    return config;
  }
};
