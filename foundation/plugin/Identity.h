// Each plug-in's identity (creator code, bundle identifier, interface file
// name, ticket keys), and two scope holders: Bundle and SaveRestoreResFile.
// Dialog thread only.
#pragma once

#include "platform/corefoundation.h"
#include "platform/resources.h"

struct PlugInIdentity {
  FourCharCode creator;
  const char* bundleID;  // equals the bundle's "CFBundleIdentifier"
  const char* nibName;   // interface file base name
};

inline constexpr PlugInIdentity kPigmoraIdentity = {FOUR_CHAR_CODE("VEK1"), "com.vek.print.pde.Pigmora", "Pigmora"};
inline constexpr PlugInIdentity kStatoraIdentity = {FOUR_CHAR_CODE("VEK2"), "com.vek.print.pde.Statora", "Statora"};
inline constexpr PlugInIdentity kTorvoJobNotesIdentity = {FOUR_CHAR_CODE("VEK0"), "com.vek.print.pde.TorvoJobNotes",
                                                          "TorvoJobNotes"};

// Defined once by each bundle (usually through VEK_DEFINE_PDE_PLUGIN).
extern const PlugInIdentity gPlugInIdentity;

// The print-settings ticket key of the injection file path: this prefix and
// the bundle identifier.
inline constexpr const char* kPostscriptDataKeyPrefix = "VEK.PSData.";

void GetCreatorID(OSType& creator);
// A constant string; not to be released.
CFStringRef GetBundleID();
// The plug-in's bundle, looked up by identifier; not retained.
CFBundleRef GetBundleRef();
// New strings the caller releases.
CFStringRef CreateNIBFileName();
CFStringRef CreatePostscriptDataFileKey();
// A new mutable copy of the bundle identifier followed by suffix (when given).
CFMutableStringRef CreateClientIdentifier(CFStringRef suffix);

// Holds a bundle identifier (released at the end) and the bundle of that
// identifier, looked up on first need (not owned).
class Bundle {
 public:
  explicit Bundle(CFStringRef ownedIdentifier) : mIdentifier(ownedIdentifier) {}
  ~Bundle();
  Bundle(const Bundle&) = delete;
  Bundle& operator=(const Bundle&) = delete;

  CFStringRef Identifier() const { return mIdentifier; }
  CFBundleRef Get();

 private:
  CFStringRef mIdentifier;
  CFBundleRef mBundle = nullptr;
};

// Makes a resource file current for the holder's life, then restores the one
// that was current before.
class SaveRestoreResFile {
 public:
  explicit SaveRestoreResFile(ResFileRefNum file) : mSaved(CurResFile()) { UseResFile(file); }
  ~SaveRestoreResFile() { UseResFile(mSaved); }
  SaveRestoreResFile(const SaveRestoreResFile&) = delete;
  SaveRestoreResFile& operator=(const SaveRestoreResFile&) = delete;

 private:
  ResFileRefNum mSaved;
};
