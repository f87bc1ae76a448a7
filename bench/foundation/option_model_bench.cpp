// Saving and restoring the option model as the job ticket does on every
// Sync and Initialize: a model of 200 pop-ups of 20 items each in 10
// roll-downs, flattened into a settings block and rebuilt from it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/corefoundation.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXGroup.h"
#include "ppd/PPDXOptionModel.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/PPDXProperty.h"
#include "settings/CFDataStream.h"
#include "settings/Settings.h"

namespace {

constexpr int kControls = 200;
constexpr int kItems = 20;
constexpr int kRollDowns = 10;

unsigned char* Code(const std::string& text) {
  auto* block = static_cast<unsigned char*>(std::malloc(text.size()));
  std::memcpy(block, text.data(), text.size());
  return block;
}

std::unique_ptr<PPDXOptionModel> MakeModel() {
  auto model = std::make_unique<PPDXOptionModel>();
  auto* page = new PPDXProperty("*QWPPOptions", "Options", true, true, true);
  auto* pane = new PPDXScrollPane("*QWCSOptions", "Options", true);
  model->GetProperties()->Add(page);
  pane->SetParent(page);
  page->SetScrollDown(pane);
  model->GetGroups()->Add(pane);
  PPDXRollDown* rolls[kRollDowns];
  for (int r = 0; r < kRollDowns; ++r) {
    rolls[r] = new PPDXRollDown(("*QWRD" + std::to_string(r)).c_str(), "Group", true);
    rolls[r]->SetParent(pane);
    pane->RollDowns()->Add(rolls[r]);
    model->GetGroups()->Add(rolls[r]);
  }
  for (int c = 0; c < kControls; ++c) {
    const std::string keyword = "*QWOption" + std::to_string(c);
    PointerList flags, items;
    flags.PushBack(new CString("Show"));
    for (int i = 0; i < kItems; ++i) {
      auto* item = new _PopupItem;
      const std::string value = "Value" + std::to_string(i);
      item->keyword.reset(new CString(value.c_str()));
      item->userName.reset(new CString(("Setting " + std::to_string(i)).c_str()));
      const std::string code = "<< /" + keyword.substr(1) + " " + std::to_string(i) + " >> setpagedevice\n";
      item->postScript.Take(Code(code), int32_t(code.size()));
      items.PushBack(item);
    }
    auto* popup = new PPDXPopupControl(keyword.c_str(), "Option", flags, true, false, items,
                                       new CString("Value0"));
    popup->SetValue(c % kItems + 1);
    PPDXRollDown* roll = rolls[c % kRollDowns];
    popup->SetParent(roll);
    roll->Controls()->Add(popup);
    model->GetControls()->Add(popup);
  }
  return model;
}

void BM_SaveModel(benchmark::State& state) {
  auto model = MakeModel();
  size_t bytes = 0;
  for (auto _ : state) {
    Settings settings;
    if (model->Save(settings) != noErr) std::abort();
    CFDataStream stream;
    if (settings.Save(&stream) != noErr) std::abort();
    bytes = size_t(CFDataGetLength(stream.getData()));
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["block_bytes"] = double(bytes);
}
BENCHMARK(BM_SaveModel)->Unit(benchmark::kMillisecond);

void BM_RestoreModel(benchmark::State& state) {
  auto model = MakeModel();
  Settings settings;
  if (model->Save(settings) != noErr) std::abort();
  CFDataStream saved;
  if (settings.Save(&saved) != noErr) std::abort();
  for (auto _ : state) {
    CFDataStream in(saved.getData());
    Settings read;
    if (read.Read(&in, 0) != noErr) std::abort();
    PPDXOptionModel rebuilt(read);
    benchmark::DoNotOptimize(rebuilt.GetControls()->Size());
  }
}
BENCHMARK(BM_RestoreModel)->Unit(benchmark::kMillisecond);

void BM_RoundTrip(benchmark::State& state) {
  auto model = MakeModel();
  for (auto _ : state) {
    Settings settings;
    if (model->Save(settings) != noErr) std::abort();
    CFDataStream saved;
    if (settings.Save(&saved) != noErr) std::abort();
    CFDataStream in(saved.getData());
    Settings read;
    if (read.Read(&in, 0) != noErr) std::abort();
    PPDXOptionModel rebuilt(read);
    if (rebuilt.GetControls()->Size() != kControls) std::abort();
  }
}
BENCHMARK(BM_RoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
