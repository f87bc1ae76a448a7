// The encryption of the job notes marked Encrypt: one DES block
// (electronic-codebook mode) under a key the plug-in's configuration gives.
//
// The key is a setting, never a literal in the code: the text of 14
// hexadecimal digits under kNoteEncryptionKeyInfoKey in the information
// property list of the plug-in's bundle (the shipped bundle holds the
// maker's default). Only its first eight characters are used, their
// character codes being the eight key bytes. Nothing here logs a key or a
// note.
#pragma once

#include "base/CString.h"
#include "platform/corefoundation.h"

#define kNoteEncryptionKeyInfoKey CFSTR("VEKNoteEncryptionKey")

// The configured key text; empty until LoadNoteEncryptionKey found a valid
// one. Dialog thread only.
extern CString gQw_EncryptionKey;

// Reads the key from the bundle's information property list into
// gQw_EncryptionKey; false (and the key empty) when the bundle holds no
// valid key.
bool LoadNoteEncryptionKey(CFBundleRef bundle);

// A key text is 14 hexadecimal digits.
bool IsValidNoteEncryptionKey(const char* key);

// Initialises libgcrypt once for the plug-in. Its first initialisation is
// not thread-safe: the pane calls this on the dialog's thread when it is
// made, before anything could start threads that use the library.
void InitNoteCipher();

// Encrypts one 8-byte block with DES under the 8-byte key into out; false
// when the cipher refuses (the key is weak, or DES is unavailable).
bool DESEncryptBlock(const unsigned char key[8], const unsigned char in[8], unsigned char out[8]);

// Whether notes can be encrypted now: the configured key is valid and the
// cipher takes it.
bool NoteCipherAvailable();
