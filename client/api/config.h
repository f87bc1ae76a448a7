// The client's configuration file, "./meltrin.conf" in the working
// directory: lines "key=value"; lines starting with "#", CR or LF are
// skipped; a line without "=" ends the reading. Keys are compared exactly
// (no blanks trimmed); numbers are decimal, texts run to the end of the line.
//   nb threads         permanent workers of the pool     0 to 64, default 4
//   nb worker timeout  idle seconds before an extra      0 to 86400, default 32
//                      worker ends
//   port               the server port a connect uses    1 to 65535, default 8021
//                      when its caller gives none (every
//                      copy of the client reads it)
//   fallback user      the account of the session        default "admin"
//   fallback password  layer's third connect attempt     default empty
// The pool's two settings are taken once, when the pool is made; the others
// as the file reads when they are used (meltrin_configured_settings).
#pragma once

#include <cstdio>
#include <string>

inline constexpr char kMeltrinConfigPath[] = "./meltrin.conf";
enum {
  MELTRIN_CONF_LINE = 511,         // longest line read at once
  MELTRIN_CONF_BYTES = 64 * 1024,  // bytes of the file read; the rest is ignored
};

struct meltrin_settings {
  int nb_threads = 4;
  int nb_worker_timeout = 32;  // seconds
  int port = 0;                // 0: none given (the client's default port)
  std::string fallback_user = "admin";
  std::string fallback_password;  // never written anywhere
};

// Reads the file into settings (which keep their values where the file says
// nothing usable): 0 read, -1 no such file or not a regular file (never
// waited on), -2 the reading stopped at a line
// without "=", -3 a value was not a number or out of range (that setting is
// unchanged, a line on standard error says so, and the reading went on).
int hc_read(const char* path, meltrin_settings* settings);
// The same from an open stream.
int hc_read_stream(FILE* stream, meltrin_settings* settings);

// The settings as ./meltrin.conf says now, the defaults where it says nothing
// or without a file. The file is read at each call and parsed again only
// when its text has changed since the last (so its diagnostics come once per
// change): a test or a user that writes a new file, or changes the working
// directory, is heard by the next connect. Any thread.
meltrin_settings meltrin_configured_settings();
