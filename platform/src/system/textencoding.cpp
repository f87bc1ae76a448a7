/*
 * Implements text encoding converters on top of iconv: a converter holds its iconv descriptor and
 * the encoding pair it was made for, mapped to iconv names by cf::text::iconvName. Disposed
 * converters are reset and kept in a small pool, from which TECCreateConverter takes one for the
 * same pair before opening a new descriptor. TECConvertText converts as much as fits and reports
 * how much input and output it used, and TECFlushText writes any pending shift sequence and then
 * resets the state.
 */
#include "platform/system/textencoding.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>
#include <new>
#include <vector>

#include "cf/encoding.h"

struct OpaqueTECObjectRef {
  iconv_t cd;
  TextEncoding from, to;
};

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);
constexpr size_t kIconvFailed = static_cast<size_t>(-1);

// iconv with null input and output returns the descriptor to its initial shift state.
void ResetState(TECObjectRef converter) { iconv(converter->cd, nullptr, nullptr, nullptr, nullptr); }

// E2BIG means the output is full, EINVAL that input ends inside a character; anything else, EILSEQ
// included, counts as malformed input.
OSStatus FromErrno(int e) {
  switch (e) {
    case E2BIG: return kTECOutputBufferFullStatus;
    case EINVAL: return kTECPartialCharErr;
    default: return kTextMalformedInputErr;
  }
}

// Converters given back, kept for the next request of the same pair:
// opening an iconv converter costs more than a short conversion (a PPD makes
// one for every parse). A kept converter has its state reset.
class IdleConverters {
 public:
  // Linear search over at most kMaxIdle entries; the match is removed so no converter is handed
  // out twice.
  TECObjectRef Take(TextEncoding from, TextEncoding to) {
    std::lock_guard<std::mutex> lock(mMutex);
    for (auto it = mIdle.begin(); it != mIdle.end(); ++it) {
      if ((*it)->from == from && (*it)->to == to) {
        TECObjectRef converter = *it;
        mIdle.erase(it);
        return converter;
      }
    }
    return nullptr;
  }
  // False when the converter is not kept (the caller closes it).
  bool Keep(TECObjectRef converter) {
    std::lock_guard<std::mutex> lock(mMutex);
    // Beyond kMaxIdle converters the caller closes the extra one.
    if (mIdle.size() >= kMaxIdle) return false;
    try {
      mIdle.push_back(converter);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

 private:
  static constexpr size_t kMaxIdle = 16;
  std::mutex mMutex;
  std::vector<TECObjectRef> mIdle;
};

IdleConverters& Idle() {
  static auto* idle = new IdleConverters;  // lives until the process ends
  return *idle;
}

}  // namespace

extern "C" {

TextEncoding CreateTextEncoding(TextEncodingBase encodingBase, TextEncodingVariant encodingVariant,
                                TextEncodingFormat encodingFormat) {
  // Packs base into bits 0 to 15, variant into 16 to 25 and format into 26 to 31, each masked:
  // base 0x100, variant 2, format 1 give 0x04020100.
  return (encodingBase & 0xFFFF) | (encodingVariant & 0x3FF) << 16 | (encodingFormat & 0x3F) << 26;
}

OSStatus UpgradeScriptInfoToTextEncoding(ScriptCode iTextScriptID, LangCode, RegionCode,
                                         ConstStr255Param, TextEncoding* oEncoding) {
  if (!oEncoding) return paramErr;
  // Only system, current and Roman scripts are known; language, region and name are ignored.
  switch (iTextScriptID) {
    case smSystemScript:
    case smCurrentScript: *oEncoding = kTextEncodingUTF8; return noErr;
    case smRoman: *oEncoding = kTextEncodingMacRoman; return noErr;
    default: return paramErr;
  }
}

OSStatus TECCreateConverter(TECObjectRef* newEncodingConverter, TextEncoding inputEncoding,
                            TextEncoding outputEncoding) {
  if (!newEncodingConverter) return paramErr;
  const char* from = cf::text::iconvName(inputEncoding);
  const char* to = cf::text::iconvName(outputEncoding);
  // Checked before the pool, so an unsupported pair fails before any descriptor is taken or
  // opened.
  if (!from || !to) return kTextUnsupportedEncodingErr;
  if (TECObjectRef idle = Idle().Take(inputEncoding, outputEncoding)) {
    *newEncodingConverter = idle;
    return noErr;
  }
  iconv_t cd = iconv_open(to, from);
  if (cd == kNoConverter) {
    // Out of memory is told apart; any other failure counts as an unsupported pair.
    return errno == ENOMEM ? OSStatus(memFullErr) : OSStatus(kTextUnsupportedEncodingErr);
  }
  auto* converter = new (std::nothrow) OpaqueTECObjectRef{cd, inputEncoding, outputEncoding};
  if (!converter) {
    iconv_close(cd);
    return memFullErr;
  }
  *newEncodingConverter = converter;
  return noErr;
}

OSStatus TECDisposeConverter(TECObjectRef converter) {
  if (!converter) return paramErr;
  // Reset before pooling so the next user starts in the initial state.
  ResetState(converter);
  if (Idle().Keep(converter)) return noErr;
  iconv_close(converter->cd);
  delete converter;
  return noErr;
}

OSStatus TECClearConverterContextInfo(TECObjectRef converter) {
  if (!converter) return paramErr;
  ResetState(converter);
  return noErr;
}

OSStatus TECConvertText(TECObjectRef converter, ConstTextPtr inputBuffer,
                        ByteCount inputBufferLength, ByteCount* actualInputLength,
                        TextPtr outputBuffer, ByteCount outputBufferLength,
                        ByteCount* actualOutputLength) {
  if (!converter || !actualInputLength || !actualOutputLength) return paramErr;
  if ((inputBufferLength > 0 && !inputBuffer) || (outputBufferLength > 0 && !outputBuffer)) {
    return paramErr;
  }
  *actualInputLength = 0;
  *actualOutputLength = 0;
  // Empty input succeeds with both lengths 0, whatever the output size.
  if (inputBufferLength == 0) return noErr;
  if (outputBufferLength < kTECMinimumOutputBufferSize) return kTECBufferBelowMinimumSizeErr;
  // iconv takes a non-const input pointer but never writes through it.
  auto* in = const_cast<char*>(reinterpret_cast<const char*>(inputBuffer));
  auto* out = reinterpret_cast<char*>(outputBuffer);
  size_t inLeft = inputBufferLength;
  size_t outLeft = outputBufferLength;
  size_t result = iconv(converter->cd, &in, &inLeft, &out, &outLeft);
  // Progress is reported even on failure: 10 input bytes ending in 2 bytes of a partial character
  // give actualInputLength 8 and kTECPartialCharErr.
  OSStatus status = result == kIconvFailed ? FromErrno(errno) : noErr;
  *actualInputLength = inputBufferLength - inLeft;
  *actualOutputLength = outputBufferLength - outLeft;
  return status;
}

OSStatus TECFlushText(TECObjectRef converter, TextPtr outputBuffer, ByteCount outputBufferLength,
                      ByteCount* actualOutputLength) {
  if (!converter || !actualOutputLength || (outputBufferLength > 0 && !outputBuffer)) {
    return paramErr;
  }
  auto* out = reinterpret_cast<char*>(outputBuffer);
  size_t outLeft = outputBufferLength;
  // Null input asks iconv to write a stateful encoding's reset sequence into the output.
  size_t result = iconv(converter->cd, nullptr, nullptr, &out, &outLeft);
  *actualOutputLength = outputBufferLength - outLeft;
  // When the reset sequence does not fit, the state is kept so the caller can flush again with
  // more room.
  if (result == kIconvFailed && errno == E2BIG) return kTECOutputBufferFullStatus;
  ResetState(converter);
  return noErr;
}

}  // extern "C"
