// One client connection, from the banner to the last call.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>

#include "client/api/scrambler_seed.h"
#include "printserver/channel.h"
#include "printserver/key_exchange.h"
#include "printserver/request.h"
#include "printserver/server.h"

namespace printserver {

namespace {

// Prefix of a version request's operation name; the requested version follows it as decimal
// digits.
const char kVersionRequest[] = "trpc_set_client_version_";
// Version answers are coded as kVersionBase minus the version, so version 12 is sent as -102812.
constexpr int32_t kVersionBase = -102800;
constexpr int32_t kCancelled = -1027;

// Holds one connection's channel and its reusable buffers. run sends the banner, does the key
// exchange, then loops over header, payload and answer until a read or write fails or an answer
// asks to close.
class Session {
 public:
  Session(PrintServer& server, int fd)
      : server_(server), config_(server.config()), channel_(fd, kMeltrinScramblerSeed) {}

  void run() {
    if (config_.silent) {
      // Counted, then reads whatever comes, answers nothing, until the
      // client or the server closes.
      countConnection(-1);
      uint8_t ignored;
      while (channel_.readByte(&ignored, Channel::kPayload, -1) == 1) {
      }
      return;
    }
    if (!channel_.write(config_.banner) || !exchangeKeys(channel_, config_.keys)) return;
    for (;;) {
      IdleBytes idle;
      // The header callback sets isVersionRequest_, which awaitingVersion reads after the payload.
      auto header = readRequestHeader(channel_, &idle, &Session::headerVersion, this);
      countIdle(idle);
      if (!header) return;
      // The length is already capped at 1<<24, and resize reuses the buffer's capacity across
      // calls.
      payload_.resize(static_cast<size_t>(header->length));
      if (!channel_.read(payload_.data(), payload_.size(), Channel::kPayload, 16000)) return;
      // This applies only while no version is set; later, a version-request name is handled as an
      // ordinary operation.
      if (awaitingVersion()) {
        if (!negotiate(*header)) return;
        continue;
      }
      // A first call that is not a version request starts the connection at version 0, with no
      // version reply.
      if (channel_.version() < 0) {
        countConnection(0);
        if (!startAt(0)) return;
      }
      if (!answer(*header, payload_)) return;
    }
  }

 private:
  bool awaitingVersion() const { return channel_.version() < 0 && isVersionRequest_; }

  // The header layout: version requests use that of version 1.
  static int headerVersion(const std::string& operation, void* context) {
    auto* self = static_cast<Session*>(context);
    // Compares only the prefix: 'trpc_set_client_version_11' counts as a version request while no
    // version is set.
    self->isVersionRequest_ =
        self->channel_.version() < 0 && operation.compare(0, sizeof kVersionRequest - 1, kVersionRequest) == 0;
    if (self->isVersionRequest_) return 1;
    return self->channel_.version() < 0 ? 0 : self->channel_.version();
  }

  void countIdle(const IdleBytes& idle) {
    if (idle.keepalives == 0) return;
    int v = channel_.version() < 0 ? 0 : channel_.version();
    // Versions above 12 are counted in the last slot of the 13-entry array.
    server_.record([&](PrintServerStats& s) { s.keepalivesIdle[v > 12 ? 12 : v] += idle.keepalives; });
  }

  // Counted before the client learns its version: it may ask for the count
  // as soon as it has it.
  void countConnection(int version) {
    server_.record([&](PrintServerStats& s) {
      ++s.connections;
      s.lastVersion = version;
    });
  }

  bool startAt(int version) {
    // From version 6, 'sock: ' is sent once the version is set, and from 10 the header keystream
    // is also created; either failing ends the connection.
    if (!channel_.setVersion(version)) return false;
    if (version >= 6 && !channel_.write("sock: ")) return false;
    return version < 10 || channel_.makeHeaderKeystream();
  }

  bool negotiate(const RequestHeader& h) {
    // atoi yields 0 when no digits follow; 'trpc_set_client_version_9' requests 9.
    int requested = std::atoi(h.operation.c_str() + sizeof kVersionRequest - 1);
    if (!config_.answerVersion) {
      isVersionRequest_ = false;
      return true;  // silent: the client gives up and closes
    }
    // The lower of requested and maxVersion wins: 14 against 12 gives 12, which is answered as
    // -102812.
    int agreed = requested < config_.maxVersion ? requested : config_.maxVersion;
    int32_t answer = config_.versionAnswer != 0 ? config_.versionAnswer : kVersionBase - agreed;
    // Only answers that code versions 1 to 12 are decoded; any other configured answer leaves the
    // server at version 1.
    int version = answer <= kVersionBase - 1 && answer >= kVersionBase - 12 ? kVersionBase - answer : 1;
    countConnection(version);
    // The reply goes out before startAt, so 'sock: ' and the key set-up follow it on the wire.
    return sendReply("[trpc_reply_v2]/", answer, {}) && startAt(version);
  }

  bool sendReply(const char* kind, int32_t length, const std::vector<uint8_t>& payload) {
    char head[48];
    size_t n = std::strlen(kind);
    std::memcpy(head, kind, n);
    // Kind strings used here are 16 characters, so with an int32 of at most 11 characters the
    // header fits in 48 bytes, one byte being held back for the '/'.
    char* end = std::to_chars(head + n, head + sizeof head - 1, length).ptr;
    *end++ = '/';
    return channel_.write(head, static_cast<size_t>(end - head), payload.data(), payload.size());
  }

  bool sendRawReply() {
    const std::string& bytes = config_.rawReply;
    if (config_.rawReplyPieceBytes <= 0) return channel_.write(bytes);
    // With 5-byte pieces, a 12-byte reply goes out as 5, 5 and 2 bytes, each sent after the pause.
    for (size_t at = 0; at < bytes.size(); at += static_cast<size_t>(config_.rawReplyPieceBytes)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(config_.rawReplyPauseMs));
      if (!channel_.write(bytes.substr(at, static_cast<size_t>(config_.rawReplyPieceBytes)))) return false;
    }
    return true;
  }

  // Waits up to ms for a cancel marker; keepalives are counted.
  bool cancelledWithin(int ms) {
    if (ms <= 0) return false;  // no wait, no clock
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      // The wait is bounded by the time left; the loop ends on timeout, a closed stream or a
      // cancel that counts.
      if (left.count() <= 0 || !channel_.readable(static_cast<int>(left.count()))) return false;
      uint8_t c;
      if (channel_.readByte(&c, Channel::kHeader, 0) != 1) return false;
      if (c == '$') {
        server_.record([](PrintServerStats& s) { ++s.cancelMarkers; });
        // With ignoreCancel set, the marker is counted and the wait goes on.
        if (!config_.ignoreCancel) return true;
      }
      if (c == ' ') server_.record([](PrintServerStats& s) { ++s.keepalivesBusy; });
    }
  }

  // Progress messages and the delay, watching for a cancel marker.
  bool processCancelled(const std::string& operation) {
    auto delay = config_.operationDelayMs.find(operation);
    const int delayMs = delay != config_.operationDelayMs.end() ? delay->second : config_.replyDelayMs;
    // The delay is split evenly over progressMessages+1 slices, with a progress message before
    // every slice but the first. With 3 messages and 800 ms, there are four 200 ms waits, with
    // messages at 25, 50 and 75 percent.
    int slices = config_.progressMessages + 1;
    for (int i = 0; i < slices; ++i) {
      if (i > 0) {
        char text[64];
        double percent = config_.progressToFull && i == slices - 1 ? 100.0 : 100.0 * i / slices;
        // The body is the percent in %f form followed by '/1/', as in '25.000000/1/'.
        std::snprintf(text, sizeof text, "%f/%d/", percent, 1);
        std::vector<uint8_t> body(text, text + std::strlen(text));
        if (!sendReply("[trpc_progress]/", static_cast<int32_t>(body.size()), body)) return false;
      }
      if (cancelledWithin(delayMs / slices)) return true;
    }
    return false;
  }

  bool answer(const RequestHeader& h, const std::vector<uint8_t>& payload) {
    // Counted first, so every call that reaches here gets a number, unknown operations included.
    const int call = server_.countCall();
    Keystream* itemsIn = channel_.version() >= 10 ? channel_.itemsIn() : nullptr;
    // The position matters only to a payload's items (a request without
    // payload may carry 0).
    if (itemsIn != nullptr && h.position >= 0 && !payload.empty()) {
      // The client's keystream may be ahead (a request it encoded but never sent).
      if (h.position < itemsIn->position()) return false;
      // A position further ahead is counted, and skipTo moves the incoming keystream to it so that
      // decryption lines up.
      if (h.position > itemsIn->position()) server_.record([](PrintServerStats& s) { ++s.positionSkips; });
      itemsIn->skipTo(h.position);
    }
    auto handler = config_.handlers.find(h.operation);
    std::vector<Item>& items = items_;
    items.clear();
    // An unknown operation and a payload that fails to decode both get the kUnknownOperation
    // answer.
    bool known = handler != config_.handlers.end() &&
                 readItems(payload, handler->second.requestFormat, channel_.version(), itemsIn, &items);
    // Logged before the delay, so cancelled calls appear in the log too.
    if (config_.logCalls) server_.log({h.operation, h.major, h.minor, h.position, payload, items});

    // A cancel is answered with kCancelled, and the connection carries on.
    if (processCancelled(h.operation)) {
      server_.record([](PrintServerStats& s) { ++s.cancels; });
      return sendReply("[trpc_reply_v2]/", kCancelled, {});
    }
    // rawReplyCall is matched against the server-wide call number, so with several connections it
    // applies to whichever one makes that call.
    if (call == config_.rawReplyCall) return sendRawReply() && !config_.closeAfterRawReply;
    bool sent;
    if (!known) {
      sent = sendReply("[trpc_reply_v2]/", kUnknownOperation, {});
    } else {
      // The writer reuses reply_ and, from version 10, encrypts with the outgoing item keystream.
      ReplyWriter writer(channel_.version(), channel_.version() >= 10 ? channel_.itemsOut() : nullptr, reply_);
      CallContext context{config_.data, sessions_, nextSession_};
      std::optional<int32_t> code = handler->second.run(items, writer, context);
      // A handler's kCloseConnection ends the connection without any reply.
      if (code == kCloseConnection) return false;
      // A returned code goes out in the length field with an empty payload; otherwise the length
      // field carries the payload's size.
      sent = code ? sendReply("[trpc_reply_v2]/", *code, {})
                  : sendReply("[trpc_reply_v2]/", static_cast<int32_t>(writer.bytes().size()), writer.bytes());
    }
    // closeAfterCalls is compared with the server-wide call number: with 3, whichever connection
    // answers the third call or a later one closes after sending it.
    return sent && !(config_.closeAfterCalls > 0 && call >= config_.closeAfterCalls);
  }

  PrintServer& server_;
  const PrintServerConfig& config_;
  Channel channel_;
  bool isVersionRequest_ = false;
  std::map<int32_t, OpenSession> sessions_;  // this connection's service sessions
  std::vector<uint8_t> payload_;             // the request being answered, kept for the next
  std::vector<uint8_t> reply_;               // the reply's payload, kept for the next
  std::vector<Item> items_;                  // the request's items, kept for the next
  // Next id handed out for this connection's service sessions, starting at 1.
  int32_t nextSession_ = 1;
};

}  // namespace

// The Session, with its buffers, lives only as long as the connection is served.
void serveConnection(PrintServer& server, int fd) { Session(server, fd).run(); }

}  // namespace printserver
