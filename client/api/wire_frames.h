// The frames of the remote-call protocol, as the client writes and reads
// them. All text is 8-bit; no NUL is sent.
//
//   banner (server first):  any bytes, then "trpc : "
//   key agreement:          server "g/" "p/" "B/" (hex), client "A/"
//   request header:         "[trpc_call_v2]/" name "/" [major "/" minor "/"]
//                           (from 3) [flag "/"] (from 9) length "/"
//                           [position "/"] (from 11, "%lld"); payload follows
//   reply:                  "[trpc_reply_v2]/" or "[trpc_progress]/", the
//                           length as decimal text (at most 61 characters)
//                           and "/", then that many payload bytes when the
//                           length is positive; a negative length is a code
//   progress payload:       "%f/%d/" (percent done, step count)
//   version answer:         reply length -102800 - version (1 to 12)
//   pipe handshake:         "sock: " from the server, from version 6
//   cancel marker "$", keepalive " ": client to server, protected like a header
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr char kTrpcBanner[] = "trpc : ";
inline constexpr size_t kTrpcBannerLength = 7;
// A wrong character after this many matched banner characters is fatal.
inline constexpr int kTrpcBannerCommitted = 5;
inline constexpr char kTrpcCallHeader[] = "[trpc_call_v2]/";
inline constexpr char kTrpcReplyHeader[] = "[trpc_reply_v2]/";
inline constexpr char kTrpcProgressHeader[] = "[trpc_progress]/";
inline constexpr size_t kTrpcReplyHeaderLength = 16;
inline constexpr int kTrpcMaxLengthCharacters = 61;
// A reply header whole: its 16 bytes, the longest length text and "/".
inline constexpr size_t kTrpcMaxReplyHeader = kTrpcReplyHeaderLength + kTrpcMaxLengthCharacters + 1;
inline constexpr int32_t kTrpcMaxPayload = 16 * 1024 * 1024;
inline constexpr char kTrpcVersionOperation[] = "trpc_set_client_version_%d";
inline constexpr int32_t kTrpcVersionAnswerBase = -102800;
inline constexpr char kTrpcPipeGreeting[] = "sock: ";
inline constexpr size_t kTrpcPipeGreetingLength = 6;
inline constexpr char kTrpcCancelMarker = '$';
inline constexpr char kTrpcKeepalive = ' ';

// Feeds banner bytes one at a time: 1 when the banner is complete, 0 to go
// on, -1 for a wrong character after the committed prefix.
struct trpc_banner_matcher {
  int matched = 0;
  int feed(char c);
};

// The longest request header for an operation name.
size_t trpc_request_header_room(const char* operation);
// Writes the request header (no NUL) into out, which holds
// trpc_request_header_room(operation) bytes: its length.
size_t trpc_format_request_header(char* out, const char* operation, int version, int major, int minor, int flag,
                                  int payload_length, int64_t position);
// Writes the request header into a new block (meltrin_core_free) and its
// length into *length; null when no memory.
char* trpc_request_header(const char* operation, int version, int major, int minor, int flag, int payload_length,
                          int64_t position, size_t* length);

// A reply length text: an optional '-' and decimal digits, within 32 bits.
bool trpc_parse_reply_length(const char* text, size_t length, int32_t* value);

// A progress payload "%f/%d/", read from a terminated copy.
bool trpc_parse_progress(const uint8_t* payload, size_t length, float* percent, int* steps);
