// Saving and restoring the option model as the job ticket does on every Sync
// and Initialize, next to parsing the PPD the model came from: the model
// flattened into a settings block and rebuilt from it, without and with the
// ticket's XML property list around the block. Models of the largest Debian
// PPD, of the one with the most options (85; both with the maker's flags
// added), and of a synthetic PPD of 200 pop-ups of 20 items in 10
// roll-downs.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "../support/figure.h"
#include "platform/corefoundation.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXSpecialOption.h"
#include "ppd/VEKPPD.h"
#include "ppd_inputs.h"
#include "settings/CFDataStream.h"
#include "settings/Settings.h"

namespace {

struct ReleaseDocument {
  void operator()(VEKPPD* doc) const {
    if (doc) doc->Release();
  }
};
using Document = std::unique_ptr<VEKPPD, ReleaseDocument>;

struct CFRef {
  explicit CFRef(CFTypeRef r = nullptr) : ref(r) {}
  ~CFRef() {
    if (ref) CFRelease(ref);
  }
  CFRef(const CFRef&) = delete;
  CFRef& operator=(const CFRef&) = delete;
  CFTypeRef ref;
};

CFURLRef URLOf(const std::string& path) {
  return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
                                                 CFIndex(path.size()), false);
}

Document Parse(CFURLRef url) {
  return Document(new VEKPPD(url, _PARSE_OPTIONS_(kParseOrphans | kParseHidden), nullptr));
}

// The model's saved block, as SavePPD puts it into the ticket (inside a
// property list when plist is set); null on failure.
CFDataRef CreateSaved(VEKPPD& doc, bool plist) {
  Settings settings;
  if (!doc.Save(settings)) return nullptr;
  CFDataStream stream;
  if (settings.Save(&stream) != noErr) return nullptr;
  // The block itself, as SavePPD hands it to the property list: no copy.
  if (!plist) return static_cast<CFDataRef>(CFRetain(stream.getData()));
  return CFPropertyListCreateData(nullptr, stream.getData(), kCFPropertyListXMLFormat_v1_0, 0, nullptr);
}

// The model rebuilt from a saved block, as RestorePPD does; false when it
// cannot be.
bool Restore(CFDataRef saved, CFURLRef url, bool plist, int32_t controls) {
  CFRef block(plist ? CFPropertyListCreateWithData(nullptr, saved, kCFPropertyListImmutable, nullptr, nullptr)
                    : CFRetain(saved));
  if (!block.ref || CFGetTypeID(block.ref) != CFDataGetTypeID()) return false;
  CFDataStream stream(static_cast<CFDataRef>(block.ref));
  Settings settings;
  if (settings.Read(&stream, 0) != noErr) return false;
  Document rebuilt(new VEKPPD(settings, url, nullptr));
  return rebuilt->IsValidPPD() && rebuilt->GetControls() && rebuilt->GetControls()->Size() == controls;
}

bool SaveAndRestore(VEKPPD& doc, CFURLRef url, bool plist) {
  CFRef saved(CreateSaved(doc, plist));
  // Special options are not saved.
  int32_t controls = 0;
  for (PPDXSpecialOption* s = doc.GetControls()->FirstSpecialOption(); s; s = doc.GetControls()->NextSpecialOption())
    --controls;
  controls += doc.GetControls()->Size();
  return saved.ref && Restore(static_cast<CFDataRef>(saved.ref), url, plist, controls);
}

void SaveRestoreVsParse(benchmark::State& state, const std::string& path, bool plist, vekbench::Target target) {
  if (path.empty()) {
    state.SkipWithError("no PPD corpus: build the ppd_corpus target (hp-ppd and openprinting-ppds)");
    return;
  }
  CFRef url(URLOf(path));
  auto urlRef = static_cast<CFURLRef>(url.ref);
  Document doc = Parse(urlRef);
  if (!doc->IsValidPPD()) {
    state.SkipWithError("the PPD does not parse");
    return;
  }
  vekbench::TimeRatio(
      state, [&] { return SaveAndRestore(*doc, urlRef, plist); }, [&] { return Parse(urlRef)->IsValidPPD(); },
      target, "the model does not come back");
}

const std::string& PopupModel() {
  static const std::string path = vekbench::WriteTemporary("popups.ppd", vekbench::PopupModelPPD());
  return path;
}

// Plain benchmarks of the two halves, on the synthetic model and on the
// largest PPD's and the one's with the most options.
void SaveHalf(benchmark::State& state, const std::string& path) {
  if (path.empty()) return state.SkipWithError("no PPD corpus");
  CFRef url(URLOf(path));
  Document doc = Parse(static_cast<CFURLRef>(url.ref));
  size_t bytes = 0;
  for (auto _ : state) {
    CFRef saved(CreateSaved(*doc, false));
    if (!saved.ref) std::abort();
    bytes = size_t(CFDataGetLength(static_cast<CFDataRef>(saved.ref)));
  }
  state.counters["block_bytes"] = double(bytes);
}

void RestoreHalf(benchmark::State& state, const std::string& path) {
  if (path.empty()) return state.SkipWithError("no PPD corpus");
  CFRef url(URLOf(path));
  auto urlRef = static_cast<CFURLRef>(url.ref);
  Document doc = Parse(urlRef);
  CFRef saved(CreateSaved(*doc, false));
  for (auto _ : state) {
    CFDataStream stream(static_cast<CFDataRef>(saved.ref));
    Settings settings;
    if (settings.Read(&stream, 0) != noErr) std::abort();
    Document rebuilt(new VEKPPD(settings, urlRef, nullptr));
    if (!rebuilt->IsValidPPD()) std::abort();
  }
}

void BM_SavePopupModel(benchmark::State& state) { SaveHalf(state, PopupModel()); }
BENCHMARK(BM_SavePopupModel)->Unit(benchmark::kMillisecond);
void BM_RestorePopupModel(benchmark::State& state) { RestoreHalf(state, PopupModel()); }
BENCHMARK(BM_RestorePopupModel)->Unit(benchmark::kMillisecond);
void BM_SaveLargest(benchmark::State& state) { SaveHalf(state, vekbench::Inputs().largest); }
BENCHMARK(BM_SaveLargest)->Unit(benchmark::kMicrosecond);
void BM_RestoreLargest(benchmark::State& state) { RestoreHalf(state, vekbench::Inputs().largest); }
BENCHMARK(BM_RestoreLargest)->Unit(benchmark::kMicrosecond);
void BM_SaveMostOptions(benchmark::State& state) { SaveHalf(state, vekbench::Inputs().mostOptions); }
BENCHMARK(BM_SaveMostOptions)->Unit(benchmark::kMicrosecond);
void BM_RestoreMostOptions(benchmark::State& state) { RestoreHalf(state, vekbench::Inputs().mostOptions); }
BENCHMARK(BM_RestoreMostOptions)->Unit(benchmark::kMicrosecond);

const bool kRegistered = [] {
  using vekbench::AtMost;
  using vekbench::Figure;
  struct Row {
    const char* name;
    const std::string& (*path)();
    bool plist;
    double target;
  };
  static const std::string& (*largest)() = []() -> const std::string& { return vekbench::Inputs().largest; };
  static const std::string& (*most)() = []() -> const std::string& { return vekbench::Inputs().mostOptions; };
  static const Row rows[] = {
      {"model_save_restore_largest", largest, false, 0.15},
      {"model_save_restore_most_options", most, false, 0.15},
      {"model_save_restore_plist_largest", largest, true, 0.3},
      {"model_save_restore_plist_most_options", most, true, 0.3},
      {"model_save_restore_popups", PopupModel, false, 0.6},
  };
  for (const Row& row : rows) {
    Figure(row.name, [&row](benchmark::State& s) { SaveRestoreVsParse(s, row.path(), row.plist, AtMost(row.target)); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
