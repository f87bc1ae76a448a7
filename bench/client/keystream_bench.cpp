// Keystream bytes per second next to raw Twofish ECB from libgcrypt on the
// same bytes: the ratio is the cost of the step sequence and byte hand-out.
#include <benchmark/benchmark.h>
#include <gcrypt.h>

#include <vector>

#include "client/api/fish.h"

namespace {

void BM_Keystream(benchmark::State& state) {
  meltrin_fish* fs = nullptr;
  meltrin_client_fish_init(&fs, 0x1234u);
  std::vector<uint8_t> bytes(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    meltrin_fish_xor(fs, bytes.data(), bytes.size());
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  meltrin_client_fish_free(fs);
}
BENCHMARK(BM_Keystream)->Arg(4096)->Arg(65536);

void BM_TwofishEcb(benchmark::State& state) {
  meltrin_fish_library_init();
  gcry_cipher_hd_t h;
  gcry_cipher_open(&h, GCRY_CIPHER_TWOFISH, GCRY_CIPHER_MODE_ECB, 0);
  uint8_t key[32] = {1, 2, 3};
  gcry_cipher_setkey(h, key, sizeof key);
  std::vector<uint8_t> in(static_cast<size_t>(state.range(0))), out(in.size());
  for (auto _ : state) {
    gcry_cipher_encrypt(h, out.data(), out.size(), in.data(), in.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  gcry_cipher_close(h);
}
BENCHMARK(BM_TwofishEcb)->Arg(4096)->Arg(65536);

}  // namespace
