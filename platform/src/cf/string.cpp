// Creating strings and reading them out in an encoding.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "cf/encoding.h"
#include "cf/string_object.h"

// Depends only on chars, the same units equals compares, so equal strings hash alike.
CFHashCode CFStringObject::hash() const {
  // FNV-1a over the UTF-16 units.
  uint64_t h = 1469598103934665603ull;
  for (char16_t u : chars) h = (h ^ u) * 1099511628211ull;
  return CFHashCode(h);
}

namespace cf::str {

// Never null: for null or a non-string it returns a process-wide empty string, otherwise the
// object's own units, valid while that object lives and is not edited.
const std::u16string& chars(CFStringRef string) {
  static const std::u16string empty;
  auto* object = as<CFStringObject>(string);
  return object ? object->chars : empty;
}

// Each create function here except the constant one goes through this, so mutable and immutable
// strings are one object type; only the immortal flag on constants blocks editing.
CFMutableStringRef fromUnits(std::u16string units) {
  return make<CFStringObject>(std::move(units));
}

CFStringRef fromUTF8(std::string_view utf8) {
  std::u16string units;
  if (!text::fromUTF8(utf8, units)) return nullptr;
  return fromUnits(std::move(units));
}

std::string toUTF8(CFStringRef string) { return text::toUTF8(chars(string)); }

}  // namespace cf::str

namespace {

using cf::as;

// Decodes size bytes in the given encoding into UTF-16 units, passing external straight through; a
// decode failure yields null.
CFStringRef createFromBytes(const void* bytes, size_t size, CFStringEncoding encoding,
                            bool external) {
  std::u16string units;
  if (!cf::text::decode(static_cast<const uint8_t*>(bytes), size, encoding, external, units))
    return nullptr;
  return cf::str::fromUnits(std::move(units));
}

bool validRange(const std::u16string& chars, CFRange range) {
  // Negatives are rejected before the casts; with 5 units, {3, 2} is valid and {3, 3} is not.
  return range.location >= 0 && range.length >= 0 &&
         size_t(range.location) + size_t(range.length) <= chars.size();
}

// Encodes the whole string; false when a character cannot be represented.
bool encodeAll(CFStringRef string, CFStringEncoding encoding, std::string& bytes) {
  const std::u16string& chars = cf::str::chars(string);
  cf::text::Encoded encoded = cf::text::encode(chars, encoding, 0);
  // A unitsConsumed short of the whole string is taken as a character that could not be encoded.
  if (!encoded.known || encoded.unitsConsumed != chars.size()) return false;
  bytes = std::move(encoded.bytes);
  return true;
}

}  // namespace

extern "C" {

CFTypeID CFStringGetTypeID(void) { return cf::kString; }

CFStringRef CFStringMakeConstantString(const char* cStr) {
  // Interned for the life of the process (reachable, so not a leak).
  static std::mutex mutex;
  // Keyed by the caller's bytes, so the same text always returns the same object; the map is
  // allocated once and never destroyed.
  static auto* table = new std::unordered_map<std::string, CFStringObject*>;
  if (!cStr) return nullptr;
  // Covers the lookup and the insert together, so two threads passing the same text cannot create
  // two objects.
  std::lock_guard<std::mutex> lock(mutex);
  auto found = table->find(cStr);
  if (found != table->end()) return found->second;
  std::u16string units;
  if (!cf::text::fromUTF8(cStr, units)) {
    for (const char* p = cStr; *p; ++p) units += char16_t(uint8_t(*p));  // Latin 1
  }
  auto* string = new CFStringObject(std::move(units));
  // The editing functions refuse immortal strings, so a shared constant never changes.
  string->makeImmortal();
  table->emplace(cStr, string);
  return string;
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding encoding) {
  if (!cStr) return nullptr;
  return createFromBytes(cStr, std::strlen(cStr), encoding, false);
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation) {
  if (numBytes < 0 || (!bytes && numBytes > 0)) return nullptr;
  return createFromBytes(bytes, size_t(numBytes), encoding, isExternalRepresentation);
}

CFStringRef CFStringCreateWithPascalString(CFAllocatorRef, ConstStr255Param pStr,
                                           CFStringEncoding encoding) {
  if (!pStr) return nullptr;
  // The first byte is the length, 0 to 255, and the text follows it; no terminator is read.
  return createFromBytes(pStr + 1, pStr[0], encoding, false);
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex numChars) {
  if (numChars < 0 || (!chars && numChars > 0)) return nullptr;
  return cf::str::fromUnits(std::u16string(reinterpret_cast<const char16_t*>(chars), size_t(numChars)));
}

CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef theString) {
  auto* source = as<CFStringObject>(theString);
  return source ? cf::str::fromUnits(source->chars) : nullptr;
}

CFStringRef CFStringCreateWithSubstring(CFAllocatorRef, CFStringRef str, CFRange range) {
  auto* source = as<CFStringObject>(str);
  if (!source || !validRange(source->chars, range)) return nullptr;
  return cf::str::fromUnits(source->chars.substr(size_t(range.location), size_t(range.length)));
}

CFIndex CFStringGetLength(CFStringRef theString) {
  return CFIndex(cf::str::chars(theString).size());
}

UniChar CFStringGetCharacterAtIndex(CFStringRef theString, CFIndex idx) {
  const std::u16string& chars = cf::str::chars(theString);
  return idx >= 0 && size_t(idx) < chars.size() ? chars[size_t(idx)] : 0;
}

void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer) {
  const std::u16string& chars = cf::str::chars(theString);
  if (!buffer || !validRange(chars, range)) return;
  std::copy_n(chars.begin() + range.location, range.length, buffer);
}

Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding) {
  if (!buffer || bufferSize <= 0) return false;
  std::string bytes;
  // Needs one byte more than the text for the NUL: "abc" in UTF-8 needs 4, and with 3 the call
  // fails, leaving an empty C string.
  if (!as<CFStringObject>(theString) || !encodeAll(theString, encoding, bytes) ||
      bytes.size() + 1 > size_t(bufferSize)) {
    buffer[0] = '\0';
    return false;
  }
  std::memcpy(buffer, bytes.data(), bytes.size());
  buffer[bytes.size()] = '\0';
  return true;
}

Boolean CFStringGetPascalString(CFStringRef theString, StringPtr buffer, CFIndex bufferSize,
                                CFStringEncoding encoding) {
  if (!buffer || bufferSize <= 0) return false;
  std::string bytes;
  // The length byte caps the text at 255 bytes and takes one byte of the buffer; no NUL is
  // written.
  if (!as<CFStringObject>(theString) || !encodeAll(theString, encoding, bytes) ||
      bytes.size() > 255 || bytes.size() + 1 > size_t(bufferSize)) {
    buffer[0] = 0;
    return false;
  }
  buffer[0] = uint8_t(bytes.size());
  std::memcpy(buffer + 1, bytes.data(), bytes.size());
  return true;
}

CFIndex CFStringGetBytes(CFStringRef theString, CFRange range, CFStringEncoding encoding,
                         UInt8 lossByte, Boolean isExternalRepresentation, UInt8* buffer,
                         CFIndex maxBufLen, CFIndex* usedBufLen) {
  // Cleared first so every early return reports zero bytes used.
  if (usedBufLen) *usedBufLen = 0;
  const std::u16string& chars = cf::str::chars(theString);
  // A null buffer only measures: maxBufLen is ignored and no limit applies.
  if (!validRange(chars, range) || (buffer && maxBufLen < 0)) return 0;
  std::u16string_view units(chars.data() + range.location, size_t(range.length));
  // For the external form of kCFStringEncodingUTF16 a byte-order mark, encoded the same way, goes
  // first; it counts against the buffer but not in the returned count.
  std::string mark;
  if (isExternalRepresentation && encoding == kCFStringEncodingUTF16)
    mark = cf::text::encode(u"\uFEFF", encoding, 0).bytes;
  // The range is encoded once; only when that does not fit is it encoded again character by
  // character.
  cf::text::Encoded encoded = cf::text::encode(units, encoding, lossByte);
  if (!encoded.known) return 0;
  size_t limit = buffer ? size_t(maxBufLen) : SIZE_MAX;
  std::string out = mark;
  size_t consumed = 0;
  if (mark.size() + encoded.bytes.size() <= limit) {
    out += encoded.bytes;
    consumed = encoded.unitsConsumed;
  } else if (mark.size() <= limit) {
    // Keep the whole characters that fit, one at a time.
    while (consumed < encoded.unitsConsumed) {
      // A high surrogate with a unit after it goes with that unit, so a pair such as D83D DE00 is
      // kept or dropped whole.
      size_t n = (consumed + 1 < units.size() && units[consumed] >= 0xD800 &&
                  units[consumed] < 0xDC00) ? 2 : 1;
      cf::text::Encoded one = cf::text::encode(units.substr(consumed, n), encoding, lossByte);
      // Stops at the first character that cannot be encoded or would overflow the buffer, so only
      // whole characters are written.
      if (one.unitsConsumed != n || out.size() + one.bytes.size() > limit) break;
      out += one.bytes;
      consumed += n;
    }
  } else {
    return 0;
  }
  if (buffer) std::memcpy(buffer, out.data(), out.size());
  if (usedBufLen) *usedBufLen = CFIndex(out.size());
  // Returns units, not bytes: five ASCII units into UTF-8 with maxBufLen 3 write 3 bytes and
  // return 3.
  return CFIndex(consumed);
}

// No direct pointer is handed out, so callers must use the copying getters.
const char* CFStringGetCStringPtr(CFStringRef, CFStringEncoding) { return nullptr; }
ConstStringPtr CFStringGetPascalStringPtr(CFStringRef, CFStringEncoding) { return nullptr; }
const UniChar* CFStringGetCharactersPtr(CFStringRef) { return nullptr; }

CFStringEncoding CFStringGetSystemEncoding(void) { return kCFStringEncodingUTF8; }
CFStringEncoding GetApplicationTextEncoding(void) { return kCFStringEncodingUTF8; }

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding) {
  size_t perUnit = cf::text::maxBytesPerUnit(encoding);
  // A perUnit of 0 gives kCFNotFound, and the division keeps the product within LONG_MAX; 10 units
  // at 3 bytes each give 30.
  if (length < 0 || perUnit == 0 || size_t(length) > size_t(LONG_MAX) / perUnit) return kCFNotFound;
  return CFIndex(size_t(length) * perUnit);
}

CFStringEncoding CFStringGetMostCompatibleMacStringEncoding(CFStringEncoding encoding) {
  // Mac and Unicode encodings map to themselves; ASCII and the Latin 1 encodings map to Mac Roman,
  // ISO Latin 2 to Mac Central European, Shift JIS to Mac Japanese, and any other to
  // kCFStringEncodingInvalidId.
  switch (encoding) {
    case kCFStringEncodingMacRoman:
    case kCFStringEncodingMacJapanese:
    case kCFStringEncodingMacCentralEurRoman:
    case kCFStringEncodingUTF16:
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE:
    case kCFStringEncodingUTF8: return encoding;
    case kCFStringEncodingASCII:
    case kCFStringEncodingISOLatin1:
    case kCFStringEncodingWindowsLatin1: return kCFStringEncodingMacRoman;
    case kCFStringEncodingISOLatin2: return kCFStringEncodingMacCentralEurRoman;
    case kCFStringEncodingShiftJIS: return kCFStringEncodingMacJapanese;
    default: return kCFStringEncodingInvalidId;
  }
}

Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding) {
  return cf::text::isSupported(encoding);
}

}  // extern "C"
