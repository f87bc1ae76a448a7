/*
 * Turns dotted IPv4 text or a host name into an IPv4 socket address. InetToAddr tries the dotted
 * forms first. LookupHostAddress falls back to getaddrinfo, limited to IPv4 stream entries.
 * ResolveHostToAddrString prints the result back as dotted text.
 */
#include "printers/HostResolution.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>

uint32_t InetToAddr(const char* text) { return text ? inet_addr(text) : INADDR_NONE; }

int LookupHostAddress(const char* host, sockaddr_in* address) {
  if (!host || !address) return kHostLookupBadArgument;
  std::memset(address, 0, sizeof *address);
  const uint32_t dotted = InetToAddr(host);
  if (dotted != INADDR_NONE) {
    address->sin_family = AF_INET;
    address->sin_addr.s_addr = dotted;
    return 0;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return kHostLookupUnknownHost;
  int status = kHostLookupUnknownHost;
  for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
    // An entry shorter than a sockaddr_in is skipped, so the cast below never reads past the
    // record.
    if (entry->ai_family != AF_INET || entry->ai_addrlen < sizeof(sockaddr_in)) continue;
    address->sin_family = AF_INET;
    address->sin_addr = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr;
    status = 0;
    break;
  }
  freeaddrinfo(found);
  return status;
}

bool ResolveHostToAddrString(const char* host, char* out) {
  sockaddr_in address;
  if (!out || LookupHostAddress(host, &address) != 0) return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(&address.sin_addr.s_addr);
  std::snprintf(out, 16, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
  return true;
}
