// Keystream bytes next to raw Twofish ECB from libgcrypt on the same bytes:
// the figure is the keystream's speed as a share of the cipher's (ECB time
// over keystream time), so what it costs beyond the cipher is the step
// sequence, the byte order and the hand-out.
#include <benchmark/benchmark.h>
#include <gcrypt.h>

#include <vector>

#include "../support/figure.h"
#include "client/api/fish.h"
#include "client_bench.h"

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

// Twofish in ECB mode under a 256-bit key, as the keystream uses it.
class Ecb {
 public:
  Ecb() {
    meltrin_fish_library_init();
    gcry_cipher_open(&h_, GCRY_CIPHER_TWOFISH, GCRY_CIPHER_MODE_ECB, 0);
    uint8_t key[32] = {1, 2, 3};
    gcry_cipher_setkey(h_, key, sizeof key);
  }
  ~Ecb() { gcry_cipher_close(h_); }
  bool Encrypt(std::vector<uint8_t>& out, const std::vector<uint8_t>& in) {
    return gcry_cipher_encrypt(h_, out.data(), out.size(), in.data(), in.size()) == 0;
  }

 private:
  gcry_cipher_hd_t h_;
};

void BM_TwofishEcb(benchmark::State& state) {
  Ecb ecb;
  std::vector<uint8_t> in(static_cast<size_t>(state.range(0))), out(in.size());
  for (auto _ : state) {
    ecb.Encrypt(out, in);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TwofishEcb)->Arg(4096)->Arg(65536);

// Each timed turn covers about 256 KiB on each side.
void KeystreamFigure(benchmark::State& state, size_t size) {
  Ecb ecb;
  meltrin_fish* fs = nullptr;
  meltrin_client_fish_init(&fs, 0x1234u);
  std::vector<uint8_t> in(size), out(size), bytes(size);
  const int turns = int((256 * 1024) / size);
  vekbench::TimeRatio(
      state, [&] { return vekbench::Repeat(turns, [&] { return ecb.Encrypt(out, in); }); },
      [&] {
        for (int i = 0; i < turns; ++i) meltrin_fish_xor(fs, bytes.data(), bytes.size());
        benchmark::DoNotOptimize(bytes.data());
        return true;
      },
      vekbench::AtLeast(0.85), "Twofish failed");
  meltrin_client_fish_free(fs);
}

const bool kRegistered = [] {
  vekbench::Figure("keystream_4k", [](benchmark::State& s) { KeystreamFigure(s, 4096); })->UseManualTime();
  vekbench::Figure("keystream_64k", [](benchmark::State& s) { KeystreamFigure(s, 65536); })->UseManualTime();
  return true;
}();

}  // namespace
