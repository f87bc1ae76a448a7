// CFUUID: sixteen bytes, compared by value.
#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <random>

#include "cf/string_object.h"
#include "platform/cf/uuid.h"

// Equality is by the sixteen bytes alone. The static_cast in equals relies on CFEqual having
// already matched the type ids.
struct CFUUIDObject final : cf::Object {
  static constexpr CFTypeID kType = cf::kUUID;
  explicit CFUUIDObject(const std::array<uint8_t, 16>& b) : Object(kType), bytes(b) {}
  bool equals(const Object& other) const override {
    return bytes == static_cast<const CFUUIDObject&>(other).bytes;
  }
  // The hash is the first sizeof(CFHashCode) bytes, read in native byte order. UUIDs that differ
  // only in later bytes hash alike, and equals still tells them apart.
  CFHashCode hash() const override {
    CFHashCode h = 0;
    std::memcpy(&h, bytes.data(), sizeof h);
    return h;
  }
  const std::array<uint8_t, 16> bytes;
};

namespace {

using Bytes = std::array<uint8_t, 16>;

CFUUIDRef create(const Bytes& bytes) { return cf::make<CFUUIDObject>(bytes); }

// Returns -1 for anything that is not a hex digit, so the parser can reject it; upper and lower
// case give the same value.
int hexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// These are the dash positions in the 36-character 8-4-4-4-12 form.
bool isDashPosition(size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

}  // namespace

extern "C" {

CFTypeID CFUUIDGetTypeID(void) { return cf::kUUID; }

// The static random_device is shared between callers, so the mutex serialises the draws. Four
// 32-bit draws fill the 16 bytes.
CFUUIDRef CFUUIDCreate(CFAllocatorRef) {
  static std::mutex mutex;
  static std::random_device device;
  Bytes bytes;
  {
    std::lock_guard<std::mutex> lock(mutex);
    for (size_t i = 0; i < bytes.size(); i += 4) {
      uint32_t r = device();
      std::memcpy(&bytes[i], &r, 4);
    }
  }
  // The version and variant bits overwrite six of the random bits after the fill.
  bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return create(bytes);
}

CFUUIDRef CFUUIDCreateWithBytes(CFAllocatorRef, UInt8 b0, UInt8 b1, UInt8 b2, UInt8 b3, UInt8 b4,
                                UInt8 b5, UInt8 b6, UInt8 b7, UInt8 b8, UInt8 b9, UInt8 b10,
                                UInt8 b11, UInt8 b12, UInt8 b13, UInt8 b14, UInt8 b15) {
  return create({b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15});
}

CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef, CFUUIDBytes bytes) {
  Bytes b;
  std::memcpy(b.data(), &bytes, b.size());
  return create(b);
}

// The string must be exactly 36 characters, with dashes only at the dash positions and hex digits
// everywhere else; anything else returns null. Each digit shifts into byte nibble/2: "4F" makes
// byte 0 first 0x04 and then 0x4F, so the 32 digits fill the 16 bytes in order.
CFUUIDRef CFUUIDCreateFromString(CFAllocatorRef, CFStringRef uuidStr) {
  const std::u16string& text = cf::str::chars(uuidStr);
  if (text.size() != 36) return nullptr;
  Bytes bytes{};
  size_t nibble = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (isDashPosition(i)) {
      if (text[i] != u'-') return nullptr;
      continue;
    }
    int v = hexValue(text[i]);
    if (v < 0) return nullptr;
    bytes[nibble / 2] = uint8_t(bytes[nibble / 2] << 4 | v);
    ++nibble;
  }
  return create(bytes);
}

// Writes uppercase hex and puts a dash before bytes 4, 6, 8 and 10, giving the 8-4-4-4-12 layout
// that CFUUIDCreateFromString reads back. Returns null when uuid is not a UUID.
CFStringRef CFUUIDCreateString(CFAllocatorRef, CFUUIDRef uuid) {
  auto* object = cf::as<CFUUIDObject>(uuid);
  if (!object) return nullptr;
  static const char kHex[] = "0123456789ABCDEF";
  std::u16string text;
  for (size_t i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += u'-';
    text += char16_t(kHex[object->bytes[i] >> 4]);
    text += char16_t(kHex[object->bytes[i] & 0xF]);
  }
  return cf::str::fromUnits(std::move(text));
}

// A null or non-UUID argument gives all-zero bytes.
CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid) {
  CFUUIDBytes result{};
  if (auto* object = cf::as<CFUUIDObject>(uuid))
    std::memcpy(&result, object->bytes.data(), sizeof result);
  return result;
}

// Equal bytes always return the same pointer. The object is immortal, so retain and release have
// no effect on it. One lock covers both the lookup and the insertion, so two threads cannot intern
// the same bytes twice.
CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef, UInt8 b0, UInt8 b1, UInt8 b2, UInt8 b3,
                                         UInt8 b4, UInt8 b5, UInt8 b6, UInt8 b7, UInt8 b8,
                                         UInt8 b9, UInt8 b10, UInt8 b11, UInt8 b12, UInt8 b13,
                                         UInt8 b14, UInt8 b15) {
  // Interned for the life of the process (reachable, so not a leak).
  static std::mutex mutex;
  static auto* table = new std::map<Bytes, CFUUIDObject*>;
  Bytes bytes = {b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15};
  std::lock_guard<std::mutex> lock(mutex);
  auto found = table->find(bytes);
  if (found != table->end()) return found->second;
  auto* uuid = new CFUUIDObject(bytes);
  uuid->makeImmortal();
  table->emplace(bytes, uuid);
  return uuid;
}

}  // extern "C"
