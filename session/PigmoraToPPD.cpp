#include "session/PigmoraToPPD.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "base/CString.h"
#include "base/PointerList.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/VEKPPD.h"
#include "session/PigmoraSession.h"

namespace {

constexpr char kColourGroup[] = "TVPigmora";
constexpr char kBidiSuffix[] = "Bidi";

// The items of one pop-up; those the model has not taken go with it.
struct PopupItems {
  PointerList list;
  PopupItems() = default;
  PopupItems(const PopupItems&) = delete;
  PopupItems& operator=(const PopupItems&) = delete;
  ~PopupItems() {
    for (PointerListItr i = list.Begin(); i != list.End(); ++i) delete static_cast<_PopupItem*>(*i);
  }
};

// A text made of the platform string in the system encoding (null: none).
std::unique_ptr<CString> TextOf(CFStringRef string) {
  auto text = std::unique_ptr<CString>(new (std::nothrow) CString(string));
  return text && !text->Empty() ? std::move(text) : nullptr;
}

void FillItems(const KeywordContainer& container, PopupItems& items) {
  for (auto triplet = container.FirstSetting(); triplet != container.EndSetting(); ++triplet) {
    auto* item = new (std::nothrow) _PopupItem;
    if (item == nullptr) continue;
    item->keyword = CString((*triplet)->GetLocalString());
    if (std::unique_ptr<CString> name = TextOf((*triplet)->GetDisplayName())) item->userName = std::move(*name);
    if (!items.list.PushBack(item).Node()) delete item;
  }
}

// The model's pop-up of that keyword, or null (a walk by kind, which leaves
// the display filter alone).
PPDXPopupControl* FindPopup(VEKPPD& model, const char* keyword) {
  PPDXControls* controls = model.GetControls();
  if (controls == nullptr) return nullptr;
  for (PPDXPopupControl* popup = controls->FirstPopupControl(); popup; popup = controls->NextPopupControl()) {
    const char* own = popup->Keyword();
    if (own != nullptr && std::strcmp(own, keyword) == 0) return popup;
  }
  return nullptr;
}

bool Offers(const KeywordContainer& container, const char* value) {
  if (value == nullptr) return false;
  for (auto triplet = container.FirstSetting(); triplet != container.EndSetting(); ++triplet) {
    if (std::strcmp((*triplet)->GetLocalString(), value) == 0) return true;
  }
  return false;
}

// The value the pop-up starts with, and goes back to as its default: the
// server's default when it is among the values, else the value the PPD's own
// pop-up of the key has chosen, else the first value (none without values).
// A pop-up always has a choice, so the job always carries one.
const char* StartingValue(const KeywordContainer& container, VEKPPD& model) {
  if (Offers(container, container.GetDefaultItem())) return container.GetDefaultItem();
  PPDXPopupControl* twin = FindPopup(model, container.GetKeyword());
  _PopupItem* chosen = twin != nullptr ? twin->CurrentItem() : nullptr;
  if (chosen != nullptr && Offers(container, chosen->Keyword())) return chosen->Keyword();
  return container.FirstSetting() != container.EndSetting() ? (*container.FirstSetting())->GetLocalString() : "";
}

void Transfer(PigmoraSession* session, VEKPPD* model) {
  if (session == nullptr || model == nullptr) return;
  for (auto entry = session->KeywordObjectBegin(); entry != session->KeywordObjectEnd(); ++entry) {
    const KeywordContainer& container = *entry->second;
    const std::string name = std::string(container.GetKeyword()) + kBidiSuffix;
    const char* keyword = name.c_str();
    std::unique_ptr<CString> title = TextOf(container.GetLocalizedName());
    const char* userName = title ? static_cast<const char*>(*title) : nullptr;
    std::unique_ptr<CString> defaultKeyword(new (std::nothrow) CString(StartingValue(container, *model)));
    PopupItems items;
    FillItems(container, items);
    bool taken = FindPopup(*model, keyword) != nullptr
                     ? model->PPDReconcilePopupMenu(keyword, userName, items.list, defaultKeyword.get())
                     : model->PPDCreatePopupMenu(kColourGroup, keyword, userName, items.list,
                                                 defaultKeyword.get()) != nullptr;
    if (taken) defaultKeyword.release();
  }
}

}  // namespace

StPigmoraToPPDManager::StPigmoraToPPDManager(PigmoraSession* session, VEKPPD* model) { Transfer(session, model); }

StResyncPigmoraToPPDManager::StResyncPigmoraToPPDManager(PigmoraSession* session, VEKPPD* model) {
  Transfer(session, model);
}
