// The fixed initial state of both scramblers of a connection, before the key
// agreement reseeds them. Client and print server must share it. Not zero:
// a zero state stays zero and would leave bytes unchanged.
#pragma once

#include <cstdint>

inline constexpr uint32_t kMeltrinScramblerSeed = 0x6D656C74u;  // "melt"
