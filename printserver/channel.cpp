#include "printserver/channel.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <vector>

namespace printserver {

bool Channel::readable(int timeoutMs) {
  if (start_ < end_) return true;
  pollfd p{fd_, POLLIN, 0};
  int r;
  do {
    r = poll(&p, 1, timeoutMs);
  } while (r < 0 && errno == EINTR);
  return r > 0;
}

bool Channel::fill(int timeoutMs) {
  if (!readable(timeoutMs)) return false;
  ssize_t n;
  do {
    n = recv(fd_, buffer_, sizeof buffer_, 0);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    fd_ = -1;
    return false;
  }
  start_ = 0;
  end_ = static_cast<size_t>(n);
  return true;
}

uint8_t Channel::unprotect(uint8_t b, Kind kind) {
  if (version_ >= 10) return kind == kHeader && header_ ? b ^ header_->next() : b;
  if (in_) return b ^ in_->next();
  scramblerIn_ = scramblerStep(scramblerIn_);
  return b ^ static_cast<uint8_t>(scramblerIn_);
}

int Channel::readByte(uint8_t* b, Kind kind, int timeoutMs) {
  if (start_ == end_) {
    if (fd_ < 0) return -1;
    if (!fill(timeoutMs)) return fd_ < 0 ? -1 : 0;
  }
  *b = unprotect(buffer_[start_++], kind);
  return 1;
}

bool Channel::read(uint8_t* out, size_t n, Kind kind, int timeoutMs) {
  for (size_t i = 0; i < n; ++i) {
    if (readByte(out + i, kind, timeoutMs) != 1) return false;
  }
  return true;
}

bool Channel::write(const void* bytes, size_t n) {
  if (fd_ < 0) return false;
  std::vector<uint8_t> copy(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + n);
  for (uint8_t& b : copy) {
    if (version_ >= 10) continue;
    if (out_) {
      b ^= out_->next();
    } else {
      scramblerOut_ = scramblerStep(scramblerOut_);
      b ^= static_cast<uint8_t>(scramblerOut_);
    }
  }
  size_t sent = 0;
  while (sent < n) {
    ssize_t w = send(fd_, copy.data() + sent, n - sent, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    sent += static_cast<size_t>(w);
  }
  return true;
}

bool Channel::setVersion(int version) {
  if (version >= 5) {
    in_ = std::make_unique<Keystream>(scramblerIn_);
    out_ = std::make_unique<Keystream>(scramblerOut_);
    if (!in_->ok() || !out_->ok()) return false;
  }
  version_ = version;
  return true;
}

bool Channel::makeHeaderKeystream() {
  // Seeded like the client's: from the state of the bytes the client reads.
  header_ = std::make_unique<Keystream>(scramblerOut_);
  return header_->ok();
}

}  // namespace printserver
