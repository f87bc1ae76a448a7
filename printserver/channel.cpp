/*
 * Buffers and unprotects the bytes read from one socket, and protects and sends the bytes written
 * to it, in the way the negotiated version calls for. Reads go through a 16384-byte buffer that
 * fill loads with one receive. read copies what the buffer already holds, receives the rest
 * straight into the caller's memory, and then unprotects all n bytes by their kind. The first
 * receive that finds the stream closed or failing sets the descriptor to -1, and once the buffer
 * is drained every later read fails. setVersion seeds the keystreams from the current scrambler
 * states, so reseed has to come before it.
 */
#include "printserver/channel.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace printserver {

bool Channel::readable(int timeoutMs) {
  // Bytes left in the buffer count as readable without polling.
  if (start_ < end_) return true;
  pollfd p{fd_, POLLIN, 0};
  int r;
  do {
    // When a signal interrupts poll, it is called again with the whole timeout.
    r = poll(&p, 1, timeoutMs);
  } while (r < 0 && errno == EINTR);
  return r > 0;
}

// Receives into out what has come, or waits up to timeoutMs (< 0: no
// limit) for it: without a limit the receive itself waits, else what has
// come is taken before any wait. The bytes received, 0 when nothing came in
// time, -1 closed or failed (then the descriptor is given up).
ssize_t Channel::receive(uint8_t* out, size_t n, int timeoutMs) {
  int flags = timeoutMs < 0 ? 0 : MSG_DONTWAIT;
  for (;;) {
    ssize_t r = recv(fd_, out, n, flags);
    if (r > 0) return r;
    if (r < 0 && errno == EINTR) continue;
    // Only the first non-blocking try waits in poll. After that, one blocking recv takes what poll
    // reported.
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && flags != 0) {
      if (!readable(timeoutMs)) return 0;
      flags = 0;
      continue;
    }
    // A return of 0 (the peer closed) and any other error both give up the descriptor.
    fd_ = -1;
    return -1;
  }
}

bool Channel::fill(int timeoutMs) {
  ssize_t n = receive(buffer_, sizeof buffer_, timeoutMs);
  if (n <= 0) return false;
  start_ = 0;
  end_ = static_cast<size_t>(n);
  return true;
}

uint8_t Channel::unprotect(uint8_t b, Kind kind) {
  // From version 10 only header bytes are unprotected, and only once the header keystream exists.
  // Before that, the in keystream is used if it is set; otherwise the scrambler advances one step
  // per byte and its low byte is XORed in.
  if (version_ >= 10) return kind == kHeader && header_ ? b ^ header_->next() : b;
  if (in_) return b ^ in_->next();
  scramblerIn_ = scramblerStep(scramblerIn_);
  return b ^ static_cast<uint8_t>(scramblerIn_);
}

int Channel::readByte(uint8_t* b, Kind kind, int timeoutMs) {
  if (start_ == end_) {
    if (fd_ < 0) return -1;
    // A timeout gives 0 while the descriptor is open, and a close found by fill gives -1.
    if (!fill(timeoutMs)) return fd_ < 0 ? -1 : 0;
  }
  *b = unprotect(buffer_[start_++], kind);
  return 1;
}

void Channel::unprotect(uint8_t* bytes, size_t n, Kind kind) {
  if (version_ >= 10 && kind == kPayload) return;
  for (size_t i = 0; i < n; ++i) bytes[i] = unprotect(bytes[i], kind);
}

bool Channel::read(uint8_t* out, size_t n, Kind kind, int timeoutMs) {
  if (n == 0) return true;
  // Buffered bytes are used first, then the rest is received directly with no extra copy.
  size_t got = std::min(n, end_ - start_);
  std::memcpy(out, buffer_ + start_, got);
  start_ += got;
  // The rest straight into place.
  while (got < n) {
    if (fd_ < 0) return false;
    ssize_t r = receive(out + got, n - got, timeoutMs);
    if (r <= 0) return false;
    got += static_cast<size_t>(r);
  }
  // The bytes are unprotected only once all n are in place, so each byte advances the scrambler or
  // keystream in stream order.
  unprotect(out, n, kind);
  return true;
}

bool Channel::sendAll(iovec* parts, int count) {
  msghdr message{};
  message.msg_iov = parts;
  message.msg_iovlen = static_cast<size_t>(count);
  while (message.msg_iovlen > 0) {
    // MSG_NOSIGNAL makes a closed peer give an error instead of raising SIGPIPE.
    ssize_t w = sendmsg(fd_, &message, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    // A send of zero bytes counts as a failure, so the loop cannot spin.
    if (w <= 0) return false;
    auto sent = static_cast<size_t>(w);
    // This step drops the parts that were fully sent and trims the part that was sent in part.
    // Example: with parts of 10 and 20 bytes and 15 sent, the first part is dropped and the second
    // starts 5 bytes in with 15 left.
    while (message.msg_iovlen > 0 && sent >= message.msg_iov->iov_len) {
      sent -= message.msg_iov->iov_len;
      ++message.msg_iov;
      --message.msg_iovlen;
    }
    if (message.msg_iovlen > 0) {
      message.msg_iov->iov_base = static_cast<uint8_t*>(message.msg_iov->iov_base) + sent;
      message.msg_iov->iov_len -= sent;
    }
  }
  return true;
}

bool Channel::write(const void* head, size_t headLength, const void* body, size_t bodyLength) {
  if (fd_ < 0) return false;
  if (version_ >= 10) {  // nothing the server sends is protected
    iovec parts[2] = {{const_cast<void*>(head), headLength}, {const_cast<void*>(body), bodyLength}};
    return sendAll(parts, 2);
  }
  // Protection works on a copy, so the caller's head and body stay unchanged.
  std::vector<uint8_t> copy(static_cast<const uint8_t*>(head), static_cast<const uint8_t*>(head) + headLength);
  if (bodyLength > 0) copy.insert(copy.end(), static_cast<const uint8_t*>(body), static_cast<const uint8_t*>(body) + bodyLength);
  for (uint8_t& b : copy) {
    if (out_) {
      b ^= out_->next();
    } else {
      scramblerOut_ = scramblerStep(scramblerOut_);
      b ^= static_cast<uint8_t>(scramblerOut_);
    }
  }
  iovec part{copy.data(), copy.size()};
  return sendAll(&part, 1);
}

bool Channel::setVersion(int version) {
  // From version 5, both keystreams are seeded from the current scrambler states. If either one
  // fails, the version stays as it was, but in_ and out_ have already been replaced.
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
