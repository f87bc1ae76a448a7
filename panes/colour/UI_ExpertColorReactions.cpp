// The expert-colour dialog's reactions to a changed option, its
// server-mode radio groups and its device-link display.
#include <cstring>

#include "ExpertColorFeatures.h"
#include "ExpertColorKeywords.h"
#include "PigmoraItem.h"
#include "PigmoraText.h"
#include "UI_ExpertColor.h"
#include "platform/cfowned.h"
#include "ui/ControlUtils.h"

namespace {

constexpr const char* kDevLinkInUseFallback = "Device link in use: %@";
// The device-link texts hold at most this many characters.
constexpr CFIndex kDeviceLinkTextLength = 255;

// The text cut to at most length characters (a new string).
CFStringRef CutTo(CFStringRef text, CFIndex length) {
  // A string that already fits comes back retained rather than copied, so the caller releases the
  // result either way; null gives null. For example, a 300-character text cut to 255 becomes a new
  // string of its first 255 characters.
  if (!text || CFStringGetLength(text) <= length) return text ? static_cast<CFStringRef>(CFRetain(text)) : nullptr;
  return CFStringCreateWithSubstring(nullptr, text, CFRangeMake(0, length));
}

// One radio button of a server-mode group: the option keyword it stands
// for.
struct RadioButton {
  // The button's subcontrol index within its group, as passed to GetIndexedSubControl and the
  // ControlUtils radio helpers.
  int index;
  // A null or empty keyword gets no display name, so SetUpButtons hides the button.
  const char* keyword;
};

}  // namespace

// Device links count only once features are loaded and offer the device-link option.
// CheckForDeviceLink and updateUIControl both test this first, which also keeps mFeatures non-null
// when CheckForDeviceLink reaches it.
bool UI_ExpertColor::IsDeviceLinkEnabled() const { return mFeatures && mFeatures->hasDeviceLinkOption(); }

// Dispatches on the item's keyword index to the handler for that option. Nothing happens without
// an item or a window.
void UI_ExpertColor::updateUIControl(PigmoraItem* item, ControlRef control, uint32_t value) {
  if (!item || !mWindow) return;
  // The current port is saved and the dialog's window port is made current, so the handlers'
  // drawing lands in this window. The saved port is restored at the end, and no case returns
  // early.
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPortWindowPort(mWindow);
  const int k = item->getKeywordIndex();
  switch (k) {
    case kRGBOverrideIndex:
      RGBSourceHandler(item, value);
      break;
    case kRGBSepIndex:
      HandleRGBSeperation(item, control, value);
      break;
    case kSimSpeedIndex:
      HandleCYMKSimSpeed(item, control, value);
      break;
    case kSpotColorsIndex:
      HandleSpotColor(item, value);
      break;
    case kPureBlackIndex:
      PureBlacksHandler(item, value);
      break;
    case kBlkOvpStyleIndex:
      HandleBlackOverprintStyle(item, control);
      break;
    case kBlkOverprintIndex:
    case kBlkOvpCtrlIndex:
      HandleBlackOverprint(item, value);
      break;
    default:
      break;
  }
  // Simulation and output profile have no handler above and reach only this check. Together with
  // the RGB source, they are the options whose change can alter which device link applies. Links
  // are checked only in server mode with the option present.
  if ((k == kRGBOverrideIndex || k == kSimulationIndex || k == kOutProfileIndex) && mServerMode &&
      IsDeviceLinkEnabled())
    CheckForDeviceLink(item);
  SetPort(saved);
}

// In server mode (valueTest) a value of 1 means on. Otherwise the value is a keyword position, and
// the state is the negation of checkForBooleanValue on that keyword. A position with no keyword
// keeps previous.
bool UI_ExpertColor::switchState(PigmoraItem* item, uint32_t value, bool previous, bool valueTest) const {
  if (valueTest) return value == 1;
  const char* keyword = item->getNthKeyword(int32_t(value));
  if (!keyword) return previous;
  return !checkForBooleanValue(keyword, false);
}

// Each listed line control is drawn, and a missing one is skipped. The output box is drawn once,
// after all lines, if any visible line's bounds meet it. With no box, boxBounds stays empty,
// SectRect finds no overlap, and the box is not redrawn.
void UI_ExpertColor::redrawLines(std::initializer_list<int> lines) {
  ControlRef box = getControlByID(kOutputBoxID.signature, kOutputBoxID.id);
  Rect boxBounds{};
  if (box) GetControlBounds(box, &boxBounds);
  bool overBox = false;
  for (int n : lines) {
    ControlRef line = getControlByID(kLineSignature, n);
    if (!line) continue;
    Draw1Control(line);
    // A line whose erasing reaches into the box: the box's frame again.
    Rect bounds{}, meet{};
    GetControlBounds(line, &bounds);
    overBox = overBox || (IsControlVisible(line) && SectRect(&bounds, &boxBounds, &meet));
  }
  if (overBox) Draw1Control(box);
}

void UI_ExpertColor::RGBSourceHandler(PigmoraItem* item, uint32_t value) {
  const char* keyword = item->getNthKeyword(int32_t(value));
  // With no keyword at that position, mRGBSourceNone keeps its last value. The custom button and
  // the custom settings are enabled only for OTHER.
  if (keyword) mRGBSourceNone = pigmora::EqualNoCase(keyword, "NONE");
  ControlRef custom = getControlByID(kCustomButtonID.signature, kCustomButtonID.id);
  const bool other = pigmora::EqualNoCase(keyword, "OTHER");
  if (custom) other ? EnableControl(custom) : DisableControl(custom);
  enableRGBCustomSettings(other);
  redrawLines({5, 6, 7, 101, 102});
}

// Sets which RGB paths are drawn. In server mode the radio group decides. Otherwise the chosen
// keyword is compared with the stored simulation and output keywords: a match gives only that
// path, and any other keyword gives both.
void UI_ExpertColor::HandleRGBSeperation(PigmoraItem* item, ControlRef control, uint32_t value) {
  if (mServerMode) {
    setBidiRGBSimulation(item, control);
  } else if (const char* keyword = item->getNthKeyword(int32_t(value))) {
    // The [0] tests keep an empty stored keyword from matching. If both are empty, every keyword
    // turns both paths on.
    if (mSepSimKeyword[0] && std::strcmp(keyword, mSepSimKeyword) == 0) {
      mRGBSimulationPath = true;
      mRGBOutputPath = false;
    } else if (mSepOutKeyword[0] && std::strcmp(keyword, mSepOutKeyword) == 0) {
      mRGBSimulationPath = false;
      mRGBOutputPath = true;
    } else {
      mRGBSimulationPath = mRGBOutputPath = true;
    }
  }
  // The lines are redrawn even when no keyword was found and the path flags stayed as they were.
  redrawLines({8, 9, 10, 1, 2, 3, 4, 22, 23});
}

void UI_ExpertColor::setBidiRGBSimulation(PigmoraItem* item, ControlRef control) {
  // Button 2 means output only and button 1 simulation only, matching the order
  // InitializeBidiRGBSimulation sets up. A value of 0 (no selection or no control) leaves both
  // flags unchanged.
  const SInt32 selected = control ? GetControl32BitValue(control) : 0;
  // A zero position leaves the item's value as it was.
  if (const uint32_t position = selectedOption(control)) item->setValue(position);
  if (selected == 2) {
    mRGBSimulationPath = false;
    mRGBOutputPath = true;
  } else if (selected == 1) {
    mRGBSimulationPath = true;
    mRGBOutputPath = false;
  }
}

// Paper simulation is enabled only for the full-output speed. Disabling it also switches it off,
// so it does not stay on while greyed. With no selection or no keyword, paper simulation is left
// alone, but the lines are still redrawn.
void UI_ExpertColor::HandleCYMKSimSpeed(PigmoraItem* item, ControlRef control, uint32_t value) {
  bool enable = true;
  if (mServerMode) {
    // The third button stands for full output, whatever the server's order.
    const SInt32 selected = control ? GetControl32BitValue(control) : 0;
    if (selected <= 0) {
      redrawLines({11, 12, 13});
      return;
    }
    // Buttons 1 and 2 are the fast and better speeds set up by InitializeBidiCMYKSimSpeed, and
    // either one disables paper simulation.
    enable = selected == 3;
  } else {
    const char* keyword = item->getNthKeyword(int32_t(value));
    if (!keyword) {
      redrawLines({11, 12, 13});
      return;
    }
    // Any keyword other than the stored fast and better keywords enables paper simulation, and an
    // empty stored keyword never matches.
    enable = !((mFastKeyword[0] && std::strcmp(keyword, mFastKeyword) == 0) ||
               (mBetterKeyword[0] && std::strcmp(keyword, mBetterKeyword) == 0));
  }
  if (enable) {
    EnableUIControl(kPaperSimIndex);
  } else {
    DisableUIControl(kPaperSimIndex);
    setUIControlOnOff(kPaperSimIndex, false);
  }
  redrawLines({11, 12, 13});
}

void UI_ExpertColor::HandleSpotColor(PigmoraItem* item, uint32_t value) {
  mSpotColorsOn = switchState(item, value, mSpotColorsOn, mServerMode);
  setLineBounds(15, spotArrowBounds());
  // 16 lies under 15's step: the step is drawn over it.
  redrawLines({16, 15});
}

void UI_ExpertColor::PureBlacksHandler(PigmoraItem* item, uint32_t value) {
  // Pure black gates black overprint and its control. Turning it off disables both and switches
  // them off.
  mPureBlackOn = switchState(item, value, mPureBlackOn, mServerMode);
  for (int k : {kBlkOverprintIndex, kBlkOvpCtrlIndex}) {
    if (mPureBlackOn) {
      EnableUIControl(k);
    } else {
      DisableUIControl(k);
      setUIControlOnOff(k, false);
    }
  }
  // The overprint style also depends on pure black, so it is re-evaluated after every change here.
  updateOverprintStyle();
  redrawLines({17, 18, 19, 20, 21, 25, 26});
}

void UI_ExpertColor::HandleBlackOverprint(PigmoraItem* item, uint32_t value) {
  // Only black overprint in server mode reads its value as 1 for on; its control item always goes
  // through its keyword. For example, overprint off and control on still gives mBlackOverprintOn
  // true.
  const bool valueTest = mServerMode && item->getKeywordIndex() == kBlkOverprintIndex;
  // Black overprint and its control each say on or off; either on is on.
  bool& state = item->getKeywordIndex() == kBlkOverprintIndex ? mOverprintOn : mOverprintControlOn;
  state = switchState(item, value, state, valueTest);
  mBlackOverprintOn = mOverprintOn || mOverprintControlOn;
  updateOverprintStyle();
  redrawLines({18, 20, 25, 26});
}

void UI_ExpertColor::updateOverprintStyle() {
  // Without a black-overprint option the style follows pure black alone.
  const bool pureBlack = !isShownInRow(200 + kPureBlackIndex) || mPureBlackOn;
  const bool overprint =
      (!isShownInRow(200 + kBlkOverprintIndex) && !isShownInRow(200 + kBlkOvpCtrlIndex)) || mBlackOverprintOn;
  setUIControlEnabled(kBlkOvpStyleIndex, pureBlack && overprint);
}

void UI_ExpertColor::HandleBlackOverprintStyle(PigmoraItem* item, ControlRef control) {
  // Outside server mode there is no radio group to read, and the item keeps its value.
  if (!mServerMode) return;
  if (const uint32_t position = selectedOption(control)) item->setValue(position);
}

// ---- Server-mode radio groups ----------------------------------------------------

void UI_ExpertColor::InitializeRadioGroups(PigmoraItem* item, ControlRef control) {
  // Only the three options shown as radio groups are set up; every other item is ignored.
  if (!item || !control) return;
  switch (item->getKeywordIndex()) {
    case kSimSpeedIndex:
      InitializeBidiCMYKSimSpeed(item, control);
      break;
    case kRGBSepIndex:
      InitializeBidiRGBSimulation(item, control);
      break;
    case kBlkOvpStyleIndex:
      InitializeBidiBlackOverprint(item, control);
      break;
    default:
      break;
  }
}

namespace {

// Each button shows its option's display name and stands for its position;
// a button whose option the item lacks is hidden. The group selects the
// button of the item's current option, none when no button stands for it.
void SetUpButtons(PigmoraItem* item, ControlRef group, std::initializer_list<RadioButton> buttons) {
  // The group starts with nothing selected, so it stays that way when no button's position equals
  // the item's value.
  SetControl32BitValue(group, 0);
  for (const RadioButton& b : buttons) {
    char name[256] = "";
    const uint32_t position =
        b.keyword && *b.keyword ? UI_PigmoraDialogBase::getDisplayNameFromKeyword(item, b.keyword, name, sizeof name)
                                : 0;
    ControlRef button = nullptr;
    GetIndexedSubControl(group, UInt16(b.index), &button);
    if (!position) {
      ControlUtils::HideRadioButton(group, b.index);
      // Clearing the reference keeps a hidden button from carrying a position from an earlier
      // setup.
      if (button) SetControlReference(button, nullptr);
      continue;
    }
    ControlUtils::SetRadioButtonText(group, b.index, name);
    ControlUtils::ShowRadioButton(group, b.index);
    // The option's position is stored in the button's reference as a pointer-sized integer.
    if (button) SetControlReference(button, reinterpret_cast<SRefCon>(intptr_t(position)));
    if (position == item->getValue()) SetControl32BitValue(group, b.index);
  }
}

}  // namespace

void UI_ExpertColor::InitializeBidiRGBSimulation(PigmoraItem* item, ControlRef control) {
  if (ControlRef title = getControlByID(kPigmoraSignature, 100 + kRGBSepIndex)) setPigmoraControlTitle(title, item);
  // Button 2 is the output keyword and button 1 the simulation keyword, the numbering
  // setBidiRGBSimulation relies on.
  SetUpButtons(item, control, {{2, mSepOutKeyword}, {1, mSepSimKeyword}});
}

void UI_ExpertColor::InitializeBidiCMYKSimSpeed(PigmoraItem* item, ControlRef control) {
  // Button 3, full output, is the one HandleCYMKSimSpeed takes to enable paper simulation.
  SetUpButtons(item, control, {{1, mFastKeyword}, {2, mBetterKeyword}, {3, mFullOutputKeyword}});
}

void UI_ExpertColor::InitializeBidiBlackOverprint(PigmoraItem* item, ControlRef control) {
  if (ControlRef title = getControlByID(kPigmoraSignature, 100 + kBlkOvpStyleIndex))
    setPigmoraControlTitle(title, item);
  // The title is set from the item before the buttons, as for the RGB separation group.
  SetUpButtons(item, control, {{1, mTextOnlyKeyword}, {2, mTextGraphicsKeyword}});
}

// ---- Device links ------------------------------------------------------------------

void UI_ExpertColor::setDeviceLinkText(const ControlID& id, const char* linkName) {
  // Nothing is shown if the text control is missing. The localized format is filled with the
  // link's name and cut to kDeviceLinkTextLength characters. CFOwned releases each intermediate
  // string on return.
  ControlRef text = getControlByID(id.signature, id.id);
  if (!text) return;
  CFOwned<CFStringRef> name(pigmora::CreateString(linkName));
  CFOwned<CFStringRef> format(pigmora::CopyLocalizedString(kDevLinkInUseKey));
  CFOwned<CFStringRef> filled(pigmora::FormatWithText(format.get(), kDevLinkInUseFallback, name.get()));
  CFOwned<CFStringRef> cut(CutTo(filled.get(), kDeviceLinkTextLength));
  ControlUtils::SetControlTitle(text, cut.get());
}

// Returns whether an RGB or CMYK device link is in use. Both texts are emptied first. Without the
// device-link option, both are hidden and false is returned.
bool UI_ExpertColor::CheckForDeviceLink(PigmoraItem* item) {
  ControlRef rgbText = getControlByID(kRGBDeviceLinkTextID.signature, kRGBDeviceLinkTextID.id);
  ControlRef cmykText = getControlByID(kCMYKDeviceLinkTextID.signature, kCMYKDeviceLinkTextID.id);
  for (ControlRef text : {cmykText, rgbText})
    if (text) ControlUtils::SetControlTitle(text, CFSTR(""));
  if (!IsDeviceLinkEnabled()) {
    for (ControlRef text : {cmykText, rgbText})
      if (text) SetControlVisibility(text, false, true);
    return false;
  }
  if (!item) return false;
  PigmoraItem* output = itemOf(kOutProfileIndex);
  PigmoraItem* simulation = itemOf(kSimulationIndex);
  PigmoraItem* source = itemOf(kRGBOverrideIndex);
  // Link names are copied into the 256-character fields.
  auto copyName = [](char* field, const char* name) { pigmora::CopyInto(field, 256, name); };
  // Taken before the link names change, so leaving an RGB link can be told apart from never having
  // one.
  const bool wasLinked = rgbLinkInUse();
  const int k = item->getKeywordIndex();
  // Only the links the changed item feeds are recomputed. The output profile refreshes both;
  // simulation refreshes only CMYK, and the RGB source only RGB.
  if (k == kSimulationIndex || k == kOutProfileIndex)
    copyName(mCMYKDeviceLink, mFeatures->CYMKSimulationDeviceLinkExists(simulation, output));
  if (k == kRGBOverrideIndex || k == kOutProfileIndex)
    copyName(mRGBDeviceLink, mFeatures->RGBSeparationDeviceLinkExists(source, output));

  ControlRef sepTitle = getControlByID(kPigmoraSignature, 100 + kRGBSepIndex);
  ControlRef sepControl = getControlByID(kBidiSignature, 200 + kRGBSepIndex);
  ControlRef renderTitle = getControlByID(kPigmoraSignature, 100 + kColorRendDictIndex);
  ControlRef renderControl = getControlByID(kPigmoraSignature, 200 + kColorRendDictIndex);
  ControlRef custom = getControlByID(kCustomButtonID.signature, kCustomButtonID.id);
  // What comes back shows only when the binding gave it an item.
  auto setShown = [](ControlRef control, bool shown) {
    if (control) SetControlVisibility(control, shown && boundItem(control), true);
  };
  const bool rgbLink = rgbLinkInUse();
  setShown(sepTitle, !rgbLink);
  setShown(sepControl, !rgbLink);
  setShown(renderControl, !rgbLink);
  setShown(renderTitle, !rgbLink);
  // While no RGB link is in use, the text keeps the empty title set above.
  if (rgbLink) setDeviceLinkText(kRGBDeviceLinkTextID, mRGBDeviceLink);
  if (rgbText) SetControlVisibility(rgbText, rgbLink, true);
  // The custom button is shown only with no RGB link and only if it is not otherwise hidden.
  if (custom) SetControlVisibility(custom, !rgbLink && !mCustomButtonHidden, true);
  // The simulation path goes with the separation; the link's own path
  // goes to the output. Leaving the link lays the paths out again for the
  // options shown.
  if (rgbLink) {
    // The output path flag is left as it was.
    mRGBSimulationPath = true;
  } else if (wasLinked) {
    // The paths follow the separation again.
    PigmoraItem* separation = itemOf(kRGBSepIndex);
    // The separation handler runs again only when the shown control is bound to that item, so the
    // paths follow its current value.
    if (separation && sepControl && boundItem(sepControl) == separation)
      HandleRGBSeperation(separation, sepControl, separation->getValue());
  }
  // Layout and redraw come after the path flags are settled.
  layoutRGBPaths();
  redrawRGBPaths();
  for (ControlRef control : {rgbText, sepControl, sepTitle, renderControl, renderTitle})
    if (control) Draw1Control(control);

  ControlRef speedControl = getControlByID(kBidiSignature, 200 + kSimSpeedIndex);
  // The CMYK name is refreshed only for simulation or output changes, so after an RGB-source
  // change the earlier CMYK state decides here.
  const bool cmykLink = mCMYKDeviceLink[0] != '\0';
  if (!cmykLink) {
    setShown(speedControl, true);
    if (cmykText) SetControlVisibility(cmykText, false, true);
  } else {
    setDeviceLinkText(kCMYKDeviceLinkTextID, mCMYKDeviceLink);
    setShown(speedControl, false);
    if (cmykText) SetControlVisibility(cmykText, true, true);
  }
  for (ControlRef control : {cmykText, speedControl})
    if (control) Draw1Control(control);
  return rgbLink || cmykLink;
}
