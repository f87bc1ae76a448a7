/*
 * Validates, loads and tests the note encryption key, and encrypts single DES blocks through
 * libgcrypt. LoadNoteEncryptionKey fills the global key text. NoteCipherAvailable then checks that
 * text and tries one encryption with it. Each encryption first makes sure libgcrypt has been
 * initialised.
 */
#include "NoteEncryption.h"

#include <gcrypt.h>

#include <cstring>
#include <mutex>

CString gQw_EncryptionKey;

namespace {
constexpr size_t kKeyDigits = 14;

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
}  // namespace

bool IsValidNoteEncryptionKey(const char* key) {
  if (!key || std::strlen(key) != kKeyDigits) return false;
  for (size_t i = 0; i < kKeyDigits; ++i)
    if (!isHexDigit(key[i])) return false;
  return true;
}

bool LoadNoteEncryptionKey(CFBundleRef bundle) {
  gQw_EncryptionKey.ClearBuffer();
  CFTypeRef value = bundle ? CFBundleGetValueForInfoDictionaryKey(bundle, kNoteEncryptionKeyInfoKey) : nullptr;
  if (!value || CFGetTypeID(value) != CFStringGetTypeID()) return false;
  // The buffer has two bytes past the 14 digits. A 15-character value still converts and is then
  // refused by the length check; a longer one fails the conversion.
  char text[kKeyDigits + 2] = {};
  if (!CFStringGetCString(static_cast<CFStringRef>(value), text, sizeof text, kCFStringEncodingASCII) ||
      !IsValidNoteEncryptionKey(text))
    return false;
  gQw_EncryptionKey = text;
  return true;
}

void InitNoteCipher() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Initialisation is skipped when something else in the process has already finished it.
    if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
      gcry_check_version(nullptr);
      gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    }
  });
}

bool DESEncryptBlock(const unsigned char key[8], const unsigned char in[8], unsigned char out[8]) {
  InitNoteCipher();
  gcry_cipher_hd_t cipher = nullptr;
  if (gcry_cipher_open(&cipher, GCRY_CIPHER_DES, GCRY_CIPHER_MODE_ECB, 0) != 0) return false;
  // A new handle is opened for each block and closed whether or not setting the key or encrypting
  // failed.
  bool done = gcry_cipher_setkey(cipher, key, 8) == 0 && gcry_cipher_encrypt(cipher, out, 8, in, 8) == 0;
  gcry_cipher_close(cipher);
  return done;
}

bool NoteCipherAvailable() {
  const char* key = gQw_EncryptionKey;
  if (!IsValidNoteEncryptionKey(key)) return false;
  unsigned char keyBytes[8], block[8] = {}, out[8];
  // The first eight characters of the key text become the key bytes. A trial encryption of a zero
  // block shows whether libgcrypt accepts them.
  std::memcpy(keyBytes, key, sizeof keyBytes);
  return DESEncryptBlock(keyBytes, block, out);
}
