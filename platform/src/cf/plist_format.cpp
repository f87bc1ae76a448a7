/*
 * Provides the text forms shared by the XML property-list reader and writer: base64 for data,
 * whole-second UTC dates, integer and real numbers, and error creation. Base64 works through
 * tables built at compile time, one classifying each byte, one placing each character's value
 * within a 24-bit group so that the decoder tests four characters with one check, and one turning
 * 12 bits into two output characters. Dates go between CFAbsoluteTime and civil dates through a
 * count of days from 1970. The number parsers trim whitespace and use from_chars, so the process
 * locale never affects them.
 */
#include "cf/plist_format.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "cf/string_object.h"

namespace cf::plist {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// What each character is to base64: its value (0 to 63), or one of these.
enum : uint8_t { kSpace = 64, kPad = 65, kBad = 255 };
// Every byte starts as kBad; then the 64 alphabet characters get 0 to 63, the four whitespace
// characters get kSpace and '=' gets kPad.
struct Base64Table {
  uint8_t value[256];
  constexpr Base64Table() : value() {
    for (uint8_t& v : value) v = kBad;
    for (int i = 0; i < 64; ++i) value[uint8_t(kAlphabet[i])] = uint8_t(i);
    for (char c : {' ', '\t', '\n', '\r'}) value[uint8_t(c)] = kSpace;
    value[uint8_t('=')] = kPad;
  }
};
constexpr Base64Table kBase64;

// Each character's value already in its place in a group of four (the
// first character's at bit 18, the last's at bit 0), or kOutside for any
// character that is not in the alphabet: a group is four lookups and three
// ors, and one test tells whether all four were letters of the alphabet.
struct Base64Places {
  // No valid value reaches bit 31, since 63 << 18 is below 2^24, so this bit still marks an
  // outside character after four entries are or-ed together.
  static constexpr uint32_t kOutside = 0x80000000u;
  uint32_t at[4][256];
  constexpr Base64Places() : at() {
    for (int place = 0; place < 4; ++place) {
      for (int c = 0; c < 256; ++c) {
        const uint8_t v = kBase64.value[c];
        at[place][c] = v < 64 ? uint32_t(v) << (6 * (3 - place)) : kOutside;
      }
    }
  }
};
constexpr Base64Places kPlaces;

// The two characters of every 12-bit value, so that three bytes are written
// with two lookups.
struct Base64Pairs {
  // Entry i holds the characters for its top six and low six bits; for example, 258 gives 'E' (4)
  // and 'C' (2).
  char pair[4096][2];
  constexpr Base64Pairs() : pair() {
    for (int i = 0; i < 4096; ++i) {
      pair[i][0] = kAlphabet[i >> 6];
      pair[i][1] = kAlphabet[i & 63];
    }
  }
};
constexpr Base64Pairs kPairs;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Strips only space, tab, newline and carriage return, the same set that base64 skips.
std::string_view trim(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so the leap day falls at a year's end and January and February
  // belong to the year before; the floor division keeps era right for negative years.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  // Day of the year counted from March 1: March 1 is 0, and January 1 is (153*10+2)/5 = 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Each 400-year era holds 146097 days; subtracting 719468 makes 1970-01-01 give 0.
  return era * 146097 + int64_t(doe) - 719468;
}

// Inverse of daysFromCivil: day 0 gives 1970-01-01, and day -1 gives 1969-12-31.
void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = int64_t(yoe) + era * 400 + (m <= 2);
}

// Reads count decimal digits starting at text[at]; the caller must make sure they lie inside text,
// which parseDate does by checking the length first.
bool digits(std::string_view text, size_t at, size_t count, unsigned& value) {
  value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + unsigned(text[i] - '0');
  }
  return true;
}

}  // namespace

// Writes exactly encodedBase64Size(size) characters, padded with '=' and with no line breaks, and
// returns that count.
size_t encodeBase64(const uint8_t* bytes, size_t size, char* out) {
  char* p = out;
  size_t i = 0;
  // Three bytes at a time, read with one load of four while a fourth byte
  // follows them.
  for (; i + 4 <= size; i += 3) {
    uint32_t four;
    std::memcpy(&four, bytes + i, 4);
    // The byte swap on little-endian hosts puts bytes[i] in the top byte, so the shift below drops
    // the fourth byte and keeps the three being encoded.
    if constexpr (std::endian::native == std::endian::little) four = __builtin_bswap32(four);
    const uint32_t chunk = four >> 8;
    // Example: the bytes 00 01 02 make chunk 0x000102; 0x000 gives "AA" and 0x102 gives "EC", so
    // the output is "AAEC".
    std::memcpy(p, kPairs.pair[chunk >> 12], 2);
    std::memcpy(p + 2, kPairs.pair[chunk & 4095], 2);
    p += 4;
  }
  // Runs at most once, because the first loop stops with fewer than four bytes left; the bytes are
  // read one by one so nothing past the end is loaded.
  for (; i + 3 <= size; i += 3) {
    uint32_t chunk = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
    std::memcpy(p, kPairs.pair[chunk >> 12], 2);
    std::memcpy(p + 2, kPairs.pair[chunk & 4095], 2);
    p += 4;
  }
  // One or two leftover bytes become two or three characters plus padding; the single byte 03
  // gives "Aw==".
  if (i < size) {
    uint32_t chunk = uint32_t(bytes[i]) << 16;
    if (i + 1 < size) chunk |= uint32_t(bytes[i + 1]) << 8;
    p[0] = kAlphabet[chunk >> 18];
    p[1] = kAlphabet[chunk >> 12 & 63];
    p[2] = i + 1 < size ? kAlphabet[chunk >> 6 & 63] : '=';
    p[3] = '=';
    p += 4;
  }
  return size_t(p - out);
}

std::string encodeBase64(const uint8_t* bytes, size_t size) {
  std::string out(encodedBase64Size(size), '\0');
  encodeBase64(bytes, size, out.data());
  return out;
}

std::optional<size_t> decodeBase64(std::string_view text, uint8_t* out) {
  uint8_t* o = out;
  uint32_t chunk = 0;
  // held counts the characters in chunk, and padding counts the '=' seen; once padding is nonzero,
  // only more '=' or whitespace may follow.
  int held = 0, padding = 0;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    // Between groups, whole groups of four alphabet characters at once.
    if (held == 0 && !padding) {
      for (; end - p >= 4; p += 4, o += 3) {
        const uint32_t group = kPlaces.at[0][uint8_t(p[0])] | kPlaces.at[1][uint8_t(p[1])] |
                               kPlaces.at[2][uint8_t(p[2])] | kPlaces.at[3][uint8_t(p[3])];
        // Whitespace or '=' in the group stops the fast path with p at the group's start, and the
        // loop below then takes the group one character at a time.
        if (group & Base64Places::kOutside) break;
        if (end - p >= 8) {
          // Four bytes in one store; the fourth is the next group's first
          // (the room holds three bytes for every four characters left).
          uint32_t bytes = group << 8;
          if constexpr (std::endian::native == std::endian::little) bytes = __builtin_bswap32(bytes);
          std::memcpy(o, &bytes, 4);
        } else {
          // Close to the end exactly three bytes are written, so nothing goes past the room.
          o[0] = uint8_t(group >> 16);
          o[1] = uint8_t(group >> 8);
          o[2] = uint8_t(group);
        }
      }
      if (p == end) break;
    }
    const uint8_t v = kBase64.value[uint8_t(*p++)];
    if (v < 64) {
      if (padding) return std::nullopt;  // data after padding
      chunk = chunk << 6 | v;
      if (++held == 4) {
        o[0] = uint8_t(chunk >> 16);
        o[1] = uint8_t(chunk >> 8);
        o[2] = uint8_t(chunk);
        o += 3;
        chunk = 0;
        held = 0;
      }
    } else if (v == kPad) {
      // '=' needs at least two characters in its group, and characters plus padding may not pass
      // four; "Aw==" passes with held 2 and padding 2.
      if (held < 2 || ++padding + held > 4) return std::nullopt;
    } else if (v != kSpace) {
      return std::nullopt;
    }
  }
  // A single leftover character carries only six bits, less than a byte.
  if (held == 1) return std::nullopt;
  if (held >= 2) {
    if (padding && held + padding != 4) return std::nullopt;
    // Shifts the held characters up as if the group were full; for "Aw==", chunk 48 becomes
    // 0x30000, which yields the byte 03.
    chunk <<= 6 * (4 - held);
    *o++ = uint8_t(chunk >> 16);
    if (held == 3) *o++ = uint8_t(chunk >> 8);
  }
  return size_t(o - out);
}

// Sizes the string for the most bytes the text can give, then shrinks it to what was decoded.
std::optional<std::string> decodeBase64(std::string_view text) {
  std::string out(decodedBase64Room(text.size()), '\0');
  auto size = decodeBase64(text, reinterpret_cast<uint8_t*>(out.data()));
  if (!size) return std::nullopt;
  out.resize(*size);
  return out;
}

// Writes whole seconds in UTC, rounding down. CFAbsoluteTime 0 is Unix 978307200, which is day
// 11323 with no remainder, so it prints as 2001-01-01T00:00:00Z.
std::string formatDate(CFAbsoluteTime at) {
  double unix = std::floor(at + kCFAbsoluteTimeIntervalSince1970);
  // NaN, the infinities and magnitudes of 1e15 seconds or more are written as the Unix epoch,
  // which keeps the int64_t conversion in range.
  if (!(std::fabs(unix) < 1e15)) unix = 0;
  int64_t seconds = int64_t(unix);
  // Floor division: second -1 becomes day -1 with rest 86399, which is 1969-12-31T23:59:59Z.
  int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  int64_t rest = seconds - days * 86400;
  int64_t year;
  unsigned month, day;
  civilFromDays(days, year, month, day);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02u:%02u:%02uZ", static_cast<long long>(year),
                month, day, unsigned(rest / 3600), unsigned(rest / 60 % 60), unsigned(rest % 60));
  return text;
}

// After trimming, only the exact 20-character form is accepted, and the result is in seconds from
// CFAbsoluteTime's origin.
std::optional<CFAbsoluteTime> parseDate(std::string_view text) {
  text = trim(text);
  unsigned y, mo, d, h, mi, s;
  if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
      text[13] != ':' || text[16] != ':' || text[19] != 'Z' || !digits(text, 0, 4, y) ||
      !digits(text, 5, 2, mo) || !digits(text, 8, 2, d) || !digits(text, 11, 2, h) ||
      !digits(text, 14, 2, mi) || !digits(text, 17, 2, s))
    return std::nullopt;
  // A second of 60 passes and counts as the first second of the next minute.
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return std::nullopt;
  int64_t unix = daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
  return double(unix) - kCFAbsoluteTimeIntervalSince1970;
}

// Accepts an optional sign, then decimal digits or 0x/0X hex digits; a second sign, an empty
// number or trailing characters give nullopt.
std::optional<int64_t> parseInteger(std::string_view text) {
  text = trim(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  // The size test leaves "0x" alone to decimal parsing, which stops at 'x' and fails.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (negative) {
    // A negative magnitude may reach 2^63: for "-9223372036854775808" the unsigned subtraction
    // wraps, and the result converts to INT64_MIN.
    if (magnitude > uint64_t(INT64_MAX) + 1) return std::nullopt;
    return int64_t(0 - magnitude);
  }
  if (magnitude > uint64_t(INT64_MAX)) return std::nullopt;
  return int64_t(magnitude);
}

// from_chars takes '-' but not '+', so the '+' is stripped first; this lets "+infinity" from
// formatReal read back, since from_chars also accepts "nan" and "infinity".
std::optional<double> parseReal(std::string_view text) {
  text = trim(text);
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Non-finite values get the words that parseReal accepts; negative zero also equals 0, so it is
// written as "0.0".
std::string formatReal(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "+infinity" : "-infinity";
  if (value == 0) return "0.0";
  // printf's %.17g in the C locale, whatever the process's locale.
  char text[64];
  // Seventeen significant digits are enough to read back the same double, and 64 characters hold
  // any such result.
  auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17);
  return ec == std::errc() ? std::string(text, end) : std::string("0.0");
}

// Does nothing when error is null; the description made here is released once
// CFErrorCreateWithDescription has been given it.
void setError(CFErrorRef* error, CFIndex code, const std::string& text) {
  if (!error) return;
  CFStringRef description = str::fromUTF8(text);
  *error = CFErrorCreateWithDescription(nullptr, kCFErrorDomainCocoa, code, description);
  if (description) CFRelease(description);
}

}  // namespace cf::plist
