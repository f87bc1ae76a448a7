/*
 * Checks the printer host helpers. InetToAddr accepts only dotted IPv4 text and returns the
 * address in network byte order. LookupHostAddress fills a whole sockaddr_in from dotted text or
 * from a name the resolver knows, and gives separate codes for missing arguments and unknown
 * hosts. ResolveHostToAddrString writes the address back as dotted text and leaves the caller's
 * buffer as it was when it fails.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <string>

#include "printers/HostResolution.h"

namespace {

TEST(InetToAddr, TakesDottedTextOnly) {
  const struct {
    const char* text;
    // Written in host byte order so each case reads like its dotted text; the check converts it
    // with htonl.
    uint32_t hostOrder;
  } cases[] = {
      {"192.168.1.20", 0xC0A80114},
      {"10.0.0.1", 0x0A000001},
      {"printer.example.com", INADDR_NONE},
      {"10.0.0.1:8021", INADDR_NONE},
      {"", INADDR_NONE},
      {nullptr, INADDR_NONE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "null");
    // INADDR_NONE is all ones and reads the same in either byte order, so only real addresses go
    // through htonl.
    EXPECT_EQ(InetToAddr(c.text), c.hostOrder == INADDR_NONE ? INADDR_NONE : htonl(c.hostOrder));
  }
}

TEST(LookupHostAddress, FillsACleanAddressRecord) {
  sockaddr_in address;
  // Fills every byte with a nonzero pattern, so any field the lookup leaves unset, such as
  // sin_port or sin_zero, fails the checks below.
  std::memset(&address, 0xAB, sizeof address);
  ASSERT_EQ(LookupHostAddress("172.16.4.2", &address), 0);
  EXPECT_EQ(address.sin_family, AF_INET);
  EXPECT_EQ(address.sin_port, 0);
  EXPECT_EQ(address.sin_addr.s_addr, htonl(0xAC100402));
  for (unsigned char byte : address.sin_zero) EXPECT_EQ(byte, 0);

  std::memset(&address, 0xAB, sizeof address);
  ASSERT_EQ(LookupHostAddress("localhost", &address), 0) << "resolved by the system resolver";
  EXPECT_EQ(address.sin_family, AF_INET);
  EXPECT_EQ(address.sin_port, 0);
  EXPECT_EQ(ntohl(address.sin_addr.s_addr) >> 24, 127u);
}

TEST(LookupHostAddress, ReportsMissingArgumentsAndUnknownHosts) {
  sockaddr_in address;
  EXPECT_EQ(LookupHostAddress(nullptr, &address), kHostLookupBadArgument);
  EXPECT_EQ(LookupHostAddress("10.0.0.1", nullptr), kHostLookupBadArgument);
  EXPECT_EQ(LookupHostAddress("no-such-host.invalid", &address), kHostLookupUnknownHost);
}

TEST(ResolveHostToAddrString, WritesDottedText) {
  // Sixteen bytes hold the longest dotted text, fifteen characters, plus its terminating zero.
  char out[16];
  ASSERT_TRUE(ResolveHostToAddrString("10.20.30.40", out));
  EXPECT_STREQ(out, "10.20.30.40");
  ASSERT_TRUE(ResolveHostToAddrString("255.255.255.254", out));
  EXPECT_STREQ(out, "255.255.255.254") << "the longest text fits";

  std::strcpy(out, "untouched");
  EXPECT_FALSE(ResolveHostToAddrString("no-such-host.invalid", out));
  EXPECT_FALSE(ResolveHostToAddrString(nullptr, out));
  EXPECT_STREQ(out, "untouched");
}

}  // namespace
