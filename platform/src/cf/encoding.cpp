/*
 * Converts text between UTF-16 and byte encodings. UTF-16 in any byte order is handled by hand;
 * every other supported encoding goes through iconv, using one descriptor per direction that is
 * cached per thread. decode and encode are the entry points, iconvName decides which byte
 * encodings count as supported, and maxBytesPerUnit sizes encode's output buffer. encode keeps
 * going past characters it cannot represent by writing a loss byte and resetting iconv, while
 * decode fails outright on bad input. toUTF8 is a separate hand-written encoder that cannot fail.
 */
#include "cf/encoding.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <utility>

namespace cf::text {

const char* iconvName(CFStringEncoding encoding) {
  switch (encoding) {
    case kCFStringEncodingMacRoman: return "MACINTOSH";
    // Mac Japanese and Shift JIS share one iconv name.
    case kCFStringEncodingMacJapanese: return "SHIFT_JIS";
    case kCFStringEncodingMacCentralEurRoman: return "MAC-CENTRALEUROPE";
    case kCFStringEncodingISOLatin1: return "ISO-8859-1";
    case kCFStringEncodingISOLatin2: return "ISO-8859-2";
    case kCFStringEncodingISOLatin5: return "ISO-8859-9";
    case kCFStringEncodingWindowsLatin1: return "CP1252";
    case kCFStringEncodingASCII: return "ASCII";
    case kCFStringEncodingShiftJIS: return "SHIFT_JIS";
    case kCFStringEncodingUTF8: return "UTF-8";
    default: return nullptr;
  }
}

namespace {

constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
// Host byte order picks the UTF-16 form iconv reads and writes, so char16_t buffers can be passed
// to it directly.
constexpr const char* kHostUTF16 = kLittleEndian ? "UTF-16LE" : "UTF-16BE";

bool isUTF16(CFStringEncoding encoding) {
  return encoding == kCFStringEncodingUTF16 || encoding == kCFStringEncodingUTF16BE ||
         encoding == kCFStringEncodingUTF16LE;
}

// One iconv descriptor per direction and encoding and thread: iconv_t keeps
// state and may not be shared between threads.
class Converters {
 public:
  ~Converters() {
    for (auto& entry : open_) iconv_close(entry.second);
  }
  iconv_t get(const char* to, const char* from) {
    auto key = std::make_pair(std::string(to), std::string(from));
    auto found = open_.find(key);
    if (found != open_.end()) {
      // A cached descriptor is reset before reuse so that shift state left by an earlier
      // conversion cannot carry into the next one; a failed iconv_open is not cached and is
      // retried on each call.
      iconv(found->second, nullptr, nullptr, nullptr, nullptr);  // reset shift state
      return found->second;
    }
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) return cd;
    open_.emplace(std::move(key), cd);
    return cd;
  }

 private:
  std::map<std::pair<std::string, std::string>, iconv_t> open_;
};

iconv_t converter(const char* to, const char* from) {
  // thread_local gives each thread its own cache, which its destructor closes at thread exit.
  thread_local Converters converters;
  return converters.get(to, from);
}


bool decodeUTF16(const uint8_t* bytes, size_t size, CFStringEncoding encoding, bool external,
                 std::u16string& out) {
  // An odd byte count cannot be UTF-16.
  if (size % 2) return false;
  bool big = encoding == kCFStringEncodingUTF16BE || (encoding == kCFStringEncodingUTF16 && !kLittleEndian);
  size_t i = 0;
  // Without external, plain UTF16 uses host order. With external, a leading mark picks the order
  // and is skipped, otherwise big-endian is assumed; e.g. FF FE 41 00 gives the single unit
  // 0x0041.
  if (external && encoding == kCFStringEncodingUTF16 && size >= 2) {
    if (bytes[0] == 0xFE && bytes[1] == 0xFF) big = true, i = 2;
    else if (bytes[0] == 0xFF && bytes[1] == 0xFE) big = false, i = 2;
    else big = true;  // external form without a mark is big-endian
  }
  std::u16string units;
  units.reserve((size - i) / 2);
  for (; i < size; i += 2)
    units.push_back(big ? char16_t(bytes[i] << 8 | bytes[i + 1]) : char16_t(bytes[i + 1] << 8 | bytes[i]));
  out += units;
  return true;
}

Encoded encodeUTF16(std::u16string_view units, CFStringEncoding encoding) {
  // Writes no byte-order mark, and plain UTF16 uses host order; every unit is always consumed.
  bool big = encoding == kCFStringEncodingUTF16BE || (encoding == kCFStringEncodingUTF16 && !kLittleEndian);
  Encoded result;
  result.bytes.reserve(units.size() * 2);
  for (char16_t u : units) {
    result.bytes.push_back(char(big ? u >> 8 : u & 0xFF));
    result.bytes.push_back(char(big ? u & 0xFF : u >> 8));
  }
  result.unitsConsumed = units.size();
  return result;
}

bool isHigh(char16_t u) { return u >= 0xD800 && u < 0xDC00; }
bool isLow(char16_t u) { return u >= 0xDC00 && u < 0xE000; }

}  // namespace

bool isSupported(CFStringEncoding encoding) {
  return isUTF16(encoding) || iconvName(encoding) != nullptr;
}

size_t maxBytesPerUnit(CFStringEncoding encoding) {
  switch (encoding) {
    case kCFStringEncodingUTF8: return 3;  // a surrogate pair takes 4 bytes for 2 units
    case kCFStringEncodingShiftJIS:
    case kCFStringEncodingMacJapanese:
    case kCFStringEncodingUTF16:
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE: return 2;
    // Any other known byte encoding is budgeted one byte per unit.
    default: return iconvName(encoding) ? 1 : 0;
  }
}

bool decode(const uint8_t* bytes, size_t size, CFStringEncoding encoding, bool external,
            std::u16string& out) {
  if (isUTF16(encoding)) return decodeUTF16(bytes, size, encoding, external, out);
  const char* name = iconvName(encoding);
  if (!name) return false;
  if (size == 0) return true;
  iconv_t cd = converter(kHostUTF16, name);
  if (cd == iconv_t(-1)) return false;
  // Every supported encoding needs at most one UTF-16 unit per input byte.
  std::u16string units(size, u'\0');
  char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes));
  size_t inLeft = size;
  char* outPtr = reinterpret_cast<char*>(units.data());
  size_t outLeft = units.size() * sizeof(char16_t);
  // On any failure, including bytes that end mid-character, nothing is appended.
  if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == size_t(-1)) return false;
  // Trims to what iconv wrote; e.g. 5 input bytes giving 3 units leave 4 bytes unused, so 2 of the
  // 5 allocated units are dropped.
  units.resize(units.size() - outLeft / sizeof(char16_t));
  out += units;
  return true;
}

Encoded encode(std::u16string_view units, CFStringEncoding encoding, uint8_t lossByte) {
  if (isUTF16(encoding)) return encodeUTF16(units, encoding);
  Encoded result;
  const char* name = iconvName(encoding);
  iconv_t cd = name ? converter(name, kHostUTF16) : iconv_t(-1);
  if (cd == iconv_t(-1)) {
    result.known = false;
    return result;
  }
  size_t perUnit = maxBytesPerUnit(encoding);
  // Sized for the worst case plus slack; a loss byte takes one byte where the skipped unit was
  // budgeted perUnit bytes, so substitution cannot outgrow the buffer.
  std::string buffer(units.size() * perUnit + 8, '\0');
  char* in = const_cast<char*>(reinterpret_cast<const char*>(units.data()));
  size_t inLeft = units.size() * sizeof(char16_t);
  char* out = buffer.data();
  size_t outLeft = buffer.size();
  while (inLeft > 0) {
    // A successful call has converted everything, so the loop ends.
    if (iconv(cd, &in, &inLeft, &out, &outLeft) != size_t(-1)) break;
    // Any other error, such as a full buffer, stops with what has been converted so far, and
    // unitsConsumed then reports less than the input.
    if (errno != EILSEQ && errno != EINVAL) break;
    // The character at `in` cannot be represented (or is a lone surrogate).
    size_t at = units.size() - inLeft / sizeof(char16_t);
    if (!lossByte || outLeft == 0) {
      result.bytes.assign(buffer.data(), out);
      result.unitsConsumed = at;
      return result;
    }
    // A valid surrogate pair is skipped as one character, so it becomes a single loss byte.
    size_t skip = (isHigh(units[at]) && at + 1 < units.size() && isLow(units[at + 1])) ? 2 : 1;
    *out++ = char(lossByte);
    --outLeft;
    in += skip * sizeof(char16_t);
    inLeft -= skip * sizeof(char16_t);
    // Resets the shift state after the manual skip so iconv starts cleanly at the next unit.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  result.bytes.assign(buffer.data(), out);
  result.unitsConsumed = units.size() - inLeft / sizeof(char16_t);
  return result;
}

bool fromUTF8(std::string_view utf8, std::u16string& out) {
  return decode(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size(), kCFStringEncodingUTF8,
                false, out);
}

std::string toUTF8(std::u16string_view units) {
  std::string out;
  // Only a first guess, since non-ASCII units take 2 to 4 bytes.
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    uint32_t c = units[i];
    if (isHigh(units[i]) && i + 1 < units.size() && isLow(units[i + 1])) {
      // E.g. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written below as four
      // bytes.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (isHigh(units[i]) || isLow(units[i])) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | c >> 6);
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | c >> 12);
      out += char(0x80 | (c >> 6 & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | c >> 18);
      out += char(0x80 | (c >> 12 & 0x3F));
      out += char(0x80 | (c >> 6 & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace cf::text
