// CFBundle: a folder with Contents/Info.plist. Bundles are unique per folder
// and stay registered for the life of the process, as code loaded from them
// cannot be unloaded safely.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <mutex>

#include "cf/bundle_object.h"
#include "cf/encoding.h"
#include "cf/string_object.h"
#include "cf/strings_table.h"
#include "cf/url_object.h"
#include "platform/cf/propertylist.h"

// The path and the info dictionary never change after creation. The table cache and the library
// handle are read and written only under the bundle's own mutex.
struct CFBundleObject final : cf::Object {
  static constexpr CFTypeID kType = cf::kBundle;
  CFBundleObject(std::string p, CFDictionaryRef i) : Object(kType), path(std::move(p)), info(i) {}

  const std::string path;
  const CFDictionaryRef info;  // owned; never released (bundles live on)

  std::mutex mutex;
  // Strings tables are keyed by table name. Each cached dictionary is kept for the bundle's life
  // and never released.
  std::map<std::u16string, CFDictionaryRef> tables;  // guarded by mutex; owned
  void* handle = nullptr;                             // guarded by mutex
};

namespace cf::bundle {
namespace {

std::mutex gRegistryMutex;
// The vector is heap-allocated and never freed, so it stays valid even during static destruction.
std::vector<CFBundleObject*>& registry() {
  static auto* bundles = new std::vector<CFBundleObject*>;  // reachable for life
  return *bundles;
}

// This uses stat, so a symbolic link counts as the kind of file it points to.
bool exists(const std::string& path, bool directory) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && (directory ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode));
}

// The result is null when the file cannot be read, fails to parse, or does not hold a dictionary.
// The caller owns it.
CFDictionaryRef readInfo(const std::string& folder) {
  CFDataRef data = nullptr;
  if (url::readFile(folder + "/Contents/Info.plist", &data) != 0) return nullptr;
  CFPropertyListRef plist = CFPropertyListCreateWithData(nullptr, data, kCFPropertyListImmutable, nullptr, nullptr);
  CFRelease(data);
  if (plist && CFGetTypeID(plist) != CFDictionaryGetTypeID()) {
    CFRelease(plist);
    plist = nullptr;
  }
  return static_cast<CFDictionaryRef>(plist);
}

CFStringRef infoString(CFBundleObject* bundle, const char* key) {
  CFTypeRef value = CFDictionaryGetValue(bundle->info, CFStringMakeConstantString(key));
  // A value under the key that is not a string gives null. The string returned is not retained.
  return CFGetTypeID(value) == CFStringGetTypeID() ? static_cast<CFStringRef>(value) : nullptr;
}

// The table of that name, loaded on first use; an empty table when it is
// missing or malformed.
CFDictionaryRef table(CFBundleObject* bundle, const std::u16string& name) {
  // The lock is held through the whole load, so two threads asking for the same table at once load
  // it only once.
  std::lock_guard<std::mutex> lock(bundle->mutex);
  auto found = bundle->tables.find(name);
  if (found != bundle->tables.end()) return found->second;
  CFMutableDictionaryRef entries = CFDictionaryCreateMutable(
      nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  CFDataRef data = nullptr;
  // Tables are read only from English.lproj, for example
  // Contents/Resources/English.lproj/Localizable.strings.
  std::string file = bundle->path + "/Contents/Resources/English.lproj/" + text::toUTF8(name) + ".strings";
  strings::Entries parsed;
  if (entries && url::readFile(file, &data) == 0 &&
      strings::parse(CFDataGetBytePtr(data), size_t(CFDataGetLength(data)), parsed)) {
    for (auto& [key, value] : parsed) {
      // The holders release their references after the set; the dictionary keeps its own through
      // its callbacks.
      Holder<CFStringRef> k(str::fromUnits(key)), v(str::fromUnits(value));
      if (k && v) CFDictionarySetValue(entries, k.get(), v.get());
    }
  }
  if (data) CFRelease(data);
  // The result is cached whether the file was found or not, so a missing table is never looked up
  // again.
  bundle->tables.emplace(name, entries);
  return entries;
}

}  // namespace

std::string path(CFBundleRef bundle) {
  auto* object = as<CFBundleObject>(bundle);
  // Any object that is not a bundle gives an empty path.
  return object ? object->path : std::string();
}

std::vector<CFBundleRef> all() {
  std::lock_guard<std::mutex> lock(gRegistryMutex);
  // This returns a copy taken under the lock. Bundles are never removed, so the references stay
  // valid.
  return std::vector<CFBundleRef>(registry().begin(), registry().end());
}

}  // namespace cf::bundle

using cf::as;

extern "C" {

CFTypeID CFBundleGetTypeID(void) { return cf::kBundle; }

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL) {
  std::string path = cf::url::path(bundleURL);
  // A URL with no path, or a path that is not a directory, gives null.
  if (path.empty() || !cf::bundle::exists(path, true)) return nullptr;
  std::lock_guard<std::mutex> lock(cf::bundle::gRegistryMutex);
  for (CFBundleObject* bundle : cf::bundle::registry()) {
    // Bundles are matched by their exact path string, so two spellings of one folder give two
    // separate bundles.
    if (bundle->path == path) {
      bundle->retain();
      return bundle;
    }
  }
  CFDictionaryRef info = cf::bundle::readInfo(path);
  // A missing or non-dictionary Info.plist gives null, and nothing is registered.
  if (!info) return nullptr;
  auto* bundle = cf::make<CFBundleObject>(path, info);
  if (!bundle) {
    CFRelease(info);
    return nullptr;
  }
  // This extra reference is never released, so the bundle outlives every caller's release.
  bundle->retain();  // the registry's reference
  cf::bundle::registry().push_back(bundle);
  return bundle;
}

// Under the Get rule the bundle is returned without a retain. The first registered bundle with
// that identifier wins.
CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID) {
  if (!bundleID) return nullptr;
  std::lock_guard<std::mutex> lock(cf::bundle::gRegistryMutex);
  for (CFBundleObject* bundle : cf::bundle::registry())
    if (CFEqual(cf::bundle::infoString(bundle, "CFBundleIdentifier"), bundleID)) return bundle;
  return nullptr;
}

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle) {
  auto* object = as<CFBundleObject>(bundle);
  return object ? cf::bundle::infoString(object, "CFBundleIdentifier") : nullptr;
}

CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle) {
  auto* object = as<CFBundleObject>(bundle);
  return object ? object->info : nullptr;
}

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key) {
  return CFDictionaryGetValue(CFBundleGetInfoDictionary(bundle), key);
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle) {
  auto* object = as<CFBundleObject>(bundle);
  return object ? cf::url::fromPath(object->path, true) : nullptr;
}

CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle) {
  auto* object = as<CFBundleObject>(bundle);
  return object ? cf::url::fromPath(object->path + "/Contents/Resources", true) : nullptr;
}

CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName,
                                 CFStringRef resourceType, CFStringRef subDirName) {
  auto* object = as<CFBundleObject>(bundle);
  std::string name = cf::str::toUTF8(resourceName);
  if (!object || name.empty()) return nullptr;
  std::string type = cf::str::toUTF8(resourceType);
  if (!type.empty()) name += "." + type;
  std::string sub = cf::str::toUTF8(subDirName);
  if (!sub.empty()) name = sub + "/" + name;
  for (const char* folder : {"/Contents/Resources/", "/Contents/Resources/English.lproj/"}) {
    std::string candidate = object->path + folder + name;
    bool isDirectory = cf::bundle::exists(candidate, true);
    if (isDirectory || cf::bundle::exists(candidate, false))
      return cf::url::fromPath(candidate, isDirectory);
  }
  return nullptr;
}

CFStringRef CFBundleCopyLocalizedString(CFBundleRef bundle, CFStringRef key, CFStringRef value,
                                        CFStringRef tableName) {
  auto* object = as<CFBundleObject>(bundle);
  if (object && key) {
    std::u16string name = tableName ? cf::str::chars(tableName) : u"Localizable";
    CFTypeRef found = CFDictionaryGetValue(cf::bundle::table(object, name), key);
    if (found) return static_cast<CFStringRef>(CFRetain(found));
  }
  if (value && CFStringGetLength(value) > 0) return static_cast<CFStringRef>(CFRetain(value));
  return key ? static_cast<CFStringRef>(CFRetain(key)) : nullptr;
}

CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle) {
  auto* object = as<CFBundleObject>(bundle);
  if (!object) return nullptr;
  std::string name = cf::str::toUTF8(cf::bundle::infoString(object, "CFBundleExecutable"));
  // A name containing a slash is refused, so the lookup cannot leave Contents/Linux. The bare name
  // is tried first, then the name with .so.
  if (name.empty() || name.find('/') != std::string::npos) return nullptr;
  std::string base = object->path + "/Contents/Linux/" + name;
  for (const std::string& candidate : {base, base + ".so"})
    if (cf::bundle::exists(candidate, false)) return cf::url::fromPath(candidate, false);
  return nullptr;
}

Boolean CFBundleLoadExecutable(CFBundleRef bundle) {
  auto* object = as<CFBundleObject>(bundle);
  if (!object) return false;
  // The lock makes concurrent first calls open the library only once. RTLD_NOW resolves every
  // symbol at load time, and RTLD_LOCAL keeps the bundle's symbols out of the global namespace.
  std::lock_guard<std::mutex> lock(object->mutex);
  if (object->handle) return true;
  cf::Holder<CFURLRef> executable(CFBundleCopyExecutableURL(bundle));
  if (!executable) {
    std::fprintf(stderr, "CFBundleLoadExecutable: %s has no executable\n", object->path.c_str());
    return false;
  }
  object->handle = dlopen(cf::url::path(executable.get()).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!object->handle) std::fprintf(stderr, "CFBundleLoadExecutable: %s\n", dlerror());
  return object->handle != nullptr;
}

Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle) {
  auto* object = as<CFBundleObject>(bundle);
  if (!object) return false;
  std::lock_guard<std::mutex> lock(object->mutex);
  return object->handle != nullptr;
}

void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName) {
  auto* object = as<CFBundleObject>(bundle);
  std::string name = cf::str::toUTF8(functionName);
  // Loading takes the mutex and releases it before this call locks it again for the lookup. dlsym
  // gives null when the symbol is absent.
  if (!object || name.empty() || !CFBundleLoadExecutable(bundle)) return nullptr;
  std::lock_guard<std::mutex> lock(object->mutex);
  return dlsym(object->handle, name.c_str());
}

}  // extern "C"
