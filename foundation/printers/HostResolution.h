// Turning a printer's server name (dotted IPv4 text or a host name, as the
// user typed it) into an IPv4 address. The name only ever goes to the
// system resolver. Safe on any thread; the resolver may block, so host names
// are resolved on a worker, never on the dialog's thread.
#pragma once

#include <netinet/in.h>

#include <cstdint>

// Results of LookupHostAddress.
enum : int { kHostLookupBadArgument = 22, kHostLookupUnknownHost = 65 };

// The address of a dotted text (the forms inet_addr takes) in network byte
// order; all ones (255.255.255.255) when the text is not a dotted address.
uint32_t InetToAddr(const char* text);
// Clears the address record and fills in the family (AF_INET) and the
// address of host: the dotted text itself, else the first IPv4 address the
// system resolver lists for the name. The port stays 0. Returns 0;
// kHostLookupBadArgument when either argument is null,
// kHostLookupUnknownHost when the name does not resolve.
int LookupHostAddress(const char* host, sockaddr_in* address);
// The address of host as dotted text "a.b.c.d" in out (16 bytes suffice);
// false, out untouched, when LookupHostAddress fails.
bool ResolveHostToAddrString(const char* host, char* out);
