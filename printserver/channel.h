// The server's end of one connection's byte stream and its protection,
// which changes with the negotiated version:
//   before the keystreams and at versions 0-4: scramblers both ways;
//   5-9: keystreams both ways;
//   10 and up: the client's headers, cancel markers and keepalives under
//   the header keystream; everything else clear (items are encrypted one by
//   one inside payloads).
#pragma once

#include <sys/types.h>
#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "printserver/keystream.h"

namespace printserver {

class Channel {
 public:
  Channel(int fd, uint32_t seed) : fd_(fd), scramblerIn_(seed), scramblerOut_(seed) {}

  // What a read byte is: header-like text from the client, or payload.
  enum Kind { kHeader, kPayload };

  // Reads one byte within timeoutMs (< 0: no limit): 1 read, 0 time ran
  // out, -1 closed or failed.
  int readByte(uint8_t* b, Kind kind, int timeoutMs);
  // Reads n bytes, each wait for more at most timeoutMs.
  bool read(uint8_t* out, size_t n, Kind kind, int timeoutMs);
  // Whether a byte is ready now or within timeoutMs.
  bool readable(int timeoutMs);
  bool write(const void* bytes, size_t n) { return write(bytes, n, nullptr, 0); }
  bool write(const std::string& s) { return write(s.data(), s.size()); }
  // Writes a head and a body in one go.
  bool write(const void* head, size_t headLength, const void* body, size_t bodyLength);

  void reseed(uint32_t seed) { scramblerIn_ = scramblerOut_ = seed; }
  // Moves to the negotiated version; makes the keystreams it needs.
  bool setVersion(int version);
  // Makes the header keystream (version 10 and up), after the greeting.
  bool makeHeaderKeystream();
  int version() const { return version_; }

  // The keystreams that protect items inside payloads (version 10 and up).
  Keystream* itemsIn() { return in_.get(); }
  Keystream* itemsOut() { return out_.get(); }

 private:
  ssize_t receive(uint8_t* out, size_t n, int timeoutMs);
  bool fill(int timeoutMs);
  uint8_t unprotect(uint8_t b, Kind kind);
  void unprotect(uint8_t* bytes, size_t n, Kind kind);
  // Sends what the parts hold, all of it.
  bool sendAll(::iovec* parts, int count);

  int fd_;
  int version_ = -1;
  uint32_t scramblerIn_;
  uint32_t scramblerOut_;
  std::unique_ptr<Keystream> in_, out_, header_;
  uint8_t buffer_[16384];  // a request of a few KB comes in one receive
  size_t start_ = 0, end_ = 0;
};

}  // namespace printserver
