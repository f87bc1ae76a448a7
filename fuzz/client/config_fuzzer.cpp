// Reads arbitrary bytes as the client's configuration file.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "client/api/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "r");
  if (f == nullptr) return 0;
  meltrin_settings settings;
  hc_read_stream(f, &settings);
  std::fclose(f);
  if (settings.nb_threads < 0 || settings.nb_threads > 64 || settings.nb_worker_timeout < 0 ||
      settings.nb_worker_timeout > 86400) {
    __builtin_trap();  // a value outside its bounds got through
  }
  return 0;
}
