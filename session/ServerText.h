// The texts a print server sends, as platform strings: tray and media
// names, status messages, attribute values, localized strings and the
// colour names. Every caller of the session layer turns server bytes into
// text here, so that no server text is lost or read in the wrong encoding.
//
// A server sends its texts in the encoding it names as its default (the one
// the localization session asks for, Localization::GetCurrentEncoding). A
// text that is not valid in it is read as Mac OS Roman, in which every byte
// sequence is valid; with no encoding named, or one this layer does not
// know, UTF-8 is tried first.
//
// Texts that are handed back to the server (device names, colour keys and
// values as keywords) keep their bytes; only what is shown is decoded.
#pragma once

#include <cstddef>

#include "platform/corefoundation.h"

// The platform encoding of a server's encoding name ("UTF-8", "MacRoman",
// "ISO-8859-1", ... compared without case, blanks, "-" or "_"), or
// kCFStringEncodingInvalidId for null, an empty name or one not known.
CFStringEncoding ServerEncodingNamed(const char* name);

// A new string of the server's text in its encoding (kCFStringEncodingInvalidId:
// none named), or Mac OS Roman when the bytes are not valid in it. Null only
// for null text or when no string can be made. The caller releases it.
CFStringRef CreateServerString(const char* text, CFStringEncoding encoding);
