#include <algorithm>

#include "ui_test_util.h"

namespace {

const std::string kBundlePath = std::string(VEK_BINARY_DIR) + "/bundles/CFTestFactory.plugin";

CFBundleRef testBundle() {
  static CFBundleRef bundle = [] {
    Owned<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(kBundlePath.c_str()), CFIndex(kBundlePath.size()), true));
    return CFBundleCreate(nullptr, url);
  }();
  return bundle;
}

class Nib : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::ClearPostedEvents();
    ASSERT_EQ(CreateNibReferenceWithCFBundle(testBundle(), CFSTR("HeadlessTest"), &nib), noErr);
    ASSERT_EQ(CreateWindowFromNib(nib, CFSTR("Settings"), &window), noErr);
  }
  void TearDown() override {
    DisposeWindow(window);
    DisposeNibReference(nib);
    headless::ClearPostedEvents();
  }
  ControlRef find(const char* signature, SInt32 id) {
    return headless::FindControl(window, code(signature), id);
  }
  IBNibRef nib = nullptr;
  WindowRef window = nullptr;
};

TEST_F(Nib, BuildsTheControlTree) {
  EXPECT_EQ(headless::WindowName(window), "Settings");
  EXPECT_EQ(headless::WindowTitle(window), "Print Settings");
  WindowClass windowClass = 0;
  GetWindowClass(window, &windowClass);
  EXPECT_EQ(windowClass, UInt32(kMovableModalWindowClass));
  EXPECT_FALSE(IsWindowVisible(window));
  Rect port{};
  GetPortBounds(GetWindowPort(window), &port);
  EXPECT_TRUE(EqualRect(&port, &(const Rect&)rect(0, 0, 240, 320)));

  const auto controls = headless::Controls(window);
  ASSERT_EQ(controls.size(), 15u);  // the root and fourteen controls
  EXPECT_EQ(controls[0].kind.kind, kControlKindRoot);
  const auto& box = controls[1];
  EXPECT_EQ(box.kind.kind, kControlKindGroupBox);
  EXPECT_EQ(box.id.signature, FOUR_CHAR_CODE("Box "));
  EXPECT_EQ(box.id.id, 101);
  EXPECT_EQ(box.title, "Print Mode");
  EXPECT_EQ(controls[2].parent, box.control);  // the radio group in the box
  EXPECT_EQ(controls[2].maximum, 3);           // one per button
  EXPECT_EQ(controls[3].value, 1);             // the group's value turned the first on
  EXPECT_EQ(controls[4].value, 0);
  EXPECT_EQ(controls[3].depth, 3);

  ControlRef popup = find("pop ", 1);
  ControlKind kind{};
  GetControlKind(popup, &kind);
  EXPECT_EQ(kind.signature, kControlKindSignatureApple);
  EXPECT_EQ(kind.kind, kControlKindPopupButton);
  const auto state = headless::StateOf(popup);
  EXPECT_EQ(state.menuItems, (std::vector<std::string>{"Low", "Medium", "High"}));
  EXPECT_EQ(state.minimum, 1);
  EXPECT_EQ(state.maximum, 3);
  EXPECT_EQ(state.value, 1);

  ControlFontStyleRec style{};
  GetControlFontStyle(find("stxt", 1), &style);
  EXPECT_EQ(style.flags, kControlUseSizeMask | kControlUseJustMask);
  EXPECT_EQ(style.size, 11);
  EXPECT_EQ(style.just, teCenter);
  EXPECT_EQ(textOf(find("stxt", 1), kControlStaticTextTextTag), "Hello");
  EXPECT_EQ(textOf(find("pass", 0), kControlEditTextPasswordTag), "secret");
  EXPECT_EQ(textOf(find("pass", 0), kControlEditTextTextTag), "••••••");

  UInt32 command = 0;
  GetControlCommandID(find("ok  ", 0), &command);
  EXPECT_EQ(command, kHICommandOK);
  ControlRef hidden = headless::FindControl(window, 0, 130);
  EXPECT_FALSE(IsControlVisible(hidden));
  ControlRef pane = find("User", 101);
  ControlRef parent = nullptr;
  GetSuperControl(hidden, &parent);
  EXPECT_EQ(parent, pane);
  // Every user pane of an interface file embeds.
  EXPECT_EQ(EmbedControl(find("chk ", 1), pane), noErr);
}

TEST_F(Nib, RadioGroupsTrackTheButtonClicked) {
  ControlRef group = find("mode", 1);
  ControlRef grayscale = find("sRd1", 303);
  EXPECT_EQ(headless::Click(grayscale), kControlRadioButtonPart);
  EXPECT_EQ(GetControlValue(group), 3);
  EXPECT_EQ(GetControlValue(find("sRd1", 301)), 0);
  EXPECT_EQ(GetControlValue(grayscale), 1);
  SetControlValue(group, 2);  // setting the group's value picks a button too
  EXPECT_EQ(GetControlValue(find("sRd1", 302)), 1);
  EXPECT_EQ(GetControlValue(grayscale), 0);
}

ControlRef at(WindowRef window, const char* signature, SInt32 id) {
  return headless::FindControl(window, code(signature), id);
}

// A control drawn again after a click or a change of state has the pixels
// it has when drawn once, in that state, into an empty window: nothing of
// its earlier picture shows through (a title's anti-aliased glyphs drawn
// over themselves darken; a grey title over a black one stays black).
TEST_F(Nib, AControlDrawnAgainHasThePixelsOfOnePicture) {
  const struct {
    const char* what;
    const char* signature;  // the control whose bounds are compared
    SInt32 id;
    void (*change)(WindowRef);
  } cases[] = {
      {"a check box clicked", "chk ", 1, [](WindowRef w) { headless::Click(at(w, "chk ", 1)); }},
      {"a check box clicked twice", "chk ", 1,
       [](WindowRef w) {
         headless::Click(at(w, "chk ", 1));
         headless::Click(at(w, "chk ", 1));
       }},
      {"a check box disabled after it was drawn", "chk ", 1, [](WindowRef w) { DisableControl(at(w, "chk ", 1)); }},
      {"a radio button clicked", "Box ", 101, [](WindowRef w) { headless::Click(at(w, "sRd1", 303)); }},
      {"a group box drawn again", "Box ", 101, [](WindowRef w) { Draw1Control(at(w, "Box ", 101)); }},
      {"a group box disabled", "Box ", 101, [](WindowRef w) { DisableControl(at(w, "Box ", 101)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WindowRef again = nullptr, once = nullptr;
    ASSERT_EQ(CreateWindowFromNib(nib, CFSTR("Settings"), &again), noErr);
    ASSERT_EQ(CreateWindowFromNib(nib, CFSTR("Settings"), &once), noErr);
    headless::Redraw(again, true);
    c.change(again);
    c.change(once);
    headless::Redraw(once, true);
    Rect bounds{};
    GetControlBounds(at(again, c.signature, c.id), &bounds);
    EXPECT_EQ(differingPixels(pixelsIn(again, bounds), pixelsIn(once, bounds)), 0u);
    DisposeWindow(again);
    DisposeWindow(once);
  }
}

TEST_F(Nib, AButtonOfARadioGroupIsClickedThroughItsGroup) {
  // The group takes the clicks on its buttons: the events name the group,
  // which a dialog binds to its setting, and the command is the group's.
  struct Seen {
    std::vector<std::string> events;
  } seen;
  const EventTypeSpec types[] = {
      {kEventClassControl, kEventControlClick}, {kEventClassControl, kEventControlHit}, {kEventClassCommand, 1}};
  InstallEventHandler(
      GetWindowEventTarget(window),
      [](EventHandlerCallRef, EventRef e, void* d) -> OSStatus {
        std::string entry = fourCC(GetEventClass(e)) + "/" + std::to_string(GetEventKind(e)) + ":";
        ControlRef c = nullptr;
        if (GetEventParameter(e, kEventParamDirectObject, typeControlRef, nullptr, sizeof c, nullptr, &c) == noErr) {
          ControlID id{};
          GetControlID(c, &id);
          entry += fourCC(id.signature) + std::to_string(id.id);
        } else {
          entry += fourCC(commandOf(e));
        }
        static_cast<Seen*>(d)->events.push_back(entry);
        return eventNotHandledErr;
      },
      3, types, &seen, nullptr);
  ControlRef group = find("mode", 1);
  ControlRef grayscale = find("sRd1", 303);
  EXPECT_EQ(headless::Click(grayscale), kControlRadioButtonPart);
  EXPECT_EQ(seen.events, (std::vector<std::string>{"cntl/13:mode1", "cntl/1:mode1", "cmds/1:mode"}));
  EXPECT_EQ(GetControlValue(group), 3);
  ControlRef selected = nullptr;
  GetIndexedSubControl(group, UInt16(GetControlValue(group)), &selected);
  EXPECT_EQ(selected, grayscale);

  // Alone in a group box, a radio button is clicked itself.
  ControlRef box = find("Box ", 101);
  ASSERT_EQ(EmbedControl(grayscale, box), noErr);
  seen.events.clear();
  SetControlValue(grayscale, 0);
  headless::Click(grayscale);
  EXPECT_EQ(seen.events, (std::vector<std::string>{"cntl/13:sRd1303", "cntl/1:sRd1303", "cmds/1:GryR"}));
  EXPECT_EQ(GetControlValue(grayscale), 1);
}

TEST_F(Nib, PopupChoiceSendsTheItemsCommand) {
  struct Seen {
    std::vector<HICommand> commands;
  } seen;
  const EventTypeSpec cmd = {kEventClassCommand, kEventCommandProcess};
  InstallEventHandler(
      GetWindowEventTarget(window),
      [](EventHandlerCallRef, EventRef e, void* d) -> OSStatus {
        HICommand c{};
        GetEventParameter(e, kEventParamDirectObject, typeHICommand, nullptr, sizeof c, nullptr, &c);
        static_cast<Seen*>(d)->commands.push_back(c);
        return noErr;
      },
      1, &cmd, &seen, nullptr);
  ControlRef popup = find("pop ", 1);
  EXPECT_EQ(headless::ChooseMenuItem(popup, 3), kControlMenuPart);
  EXPECT_EQ(GetControlValue(popup), 3);
  EXPECT_EQ(headless::ChooseMenuItem(popup, 2), kControlMenuPart);
  EXPECT_EQ(headless::ChooseMenuItem(popup, 4), -1);
  ASSERT_EQ(seen.commands.size(), 2u);
  EXPECT_EQ(seen.commands[0].commandID, FOUR_CHAR_CODE("high"));  // the item's own command
  EXPECT_EQ(seen.commands[0].menu.menuItemIndex, 3);
  EXPECT_EQ(seen.commands[0].menu.menuRef, GetControlPopupMenuHandle(popup));
  EXPECT_EQ(seen.commands[1].commandID, FOUR_CHAR_CODE("popc"));  // else the control's
  EXPECT_EQ(seen.commands[1].attributes, 0x1u);
}

bool samePixel(const RGBColor& a, const RGBColor& b) {
  return a.red >> 8 == b.red >> 8 && a.green >> 8 == b.green >> 8 && a.blue >> 8 == b.blue >> 8;
}

// A pop-up 190 pixels wide draws its title and value in the 170 pixels
// left of its arrow. The value shows first: the title is cut to the room
// the value leaves ("Qua…" has 35 of 37 pixels, "Qual…" would need 38),
// goes when not even the ellipsis fits, and is whole again beside a short
// value; a value wider than the room is cut itself. One space joins title
// and value, also after a title that ends in white space. The title the
// control keeps stays whole. Nothing is drawn past the text the display list
// records: the button's face shows from its end to the arrow.
TEST_F(Nib, APopUpCutsItsTitleToTheRoomItsValueLeaves) {
  ShowWindow(window);
  ControlRef popup = find("pop ", 1);
  MenuRef menu = GetControlPopupMenuHandle(popup);
  ASSERT_NE(menu, nullptr);
  const struct {
    const char* title;
    const char* value;
    const char* shown;
  } cases[] = {
      {"Quality:", "Low", "Quality: Low"},
      {"Quality:", "Coated paper, glossy", "Qua\u2026 Coated paper, glossy"},
      {"Quality:", "Glossy photo paper, finest", "Glossy photo paper, finest"},
      {"Quality:", "Heavy photo paper, glossy finish", "Heavy photo paper, gloss\u2026"},
      {"Quality:", "Low", "Quality: Low"},
      {"", "Low", "Low"},
      // One space between title and value, whatever the title ends in.
      {"Quality: ", "Low", "Quality: Low"},
      {"Quality:  \t", "Low", "Quality: Low"},
      {"Quality", "Low", "Quality Low"},
      {"Quality: ", "Coated paper, glossy", "Qua\u2026 Coated paper, glossy"},
      {"   ", "Low", "Low"},
  };
  const Rect label{150, 14, 170, 184};
  const uint32_t kFace = 0xDDDDDD;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Owned<CFStringRef> title(makeString(c.title)), value(makeString(c.value));
    ASSERT_EQ(SetMenuItemTextWithCFString(menu, 1, value), noErr);
    ASSERT_EQ(SetControlTitleWithCFString(popup, title), noErr);
    SetControlValue(popup, 1);
    headless::ClearDisplayList(window);
    Draw1Control(popup);
    EXPECT_EQ(headless::StateOf(popup).title, c.title);
    std::vector<headless::DisplayItem> texts;
    for (const headless::DisplayItem& item : headless::DisplayList(window))
      if (item.op == headless::DisplayOp::Text) texts.push_back(item);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, c.shown);
    const Rect& drawn = texts[0].rect;
    EXPECT_EQ(drawn.left, label.left);
    EXPECT_LE(drawn.right, label.right);
    const std::vector<uint32_t> ink = pixelsIn(window, drawn);
    EXPECT_TRUE(std::any_of(ink.begin(), ink.end(), [](uint32_t p) { return (p & 0xFF) < 0x80; })) << "the text";
    const std::vector<uint32_t> rest = pixelsIn(window, Rect{drawn.top, drawn.right, drawn.bottom, label.right});
    EXPECT_EQ(std::count(rest.begin(), rest.end(), kFace), std::ptrdiff_t(rest.size())) << "the face after it";
  }
}

// A radio button is a ring, with a dot when on; a group box's frame stops
// short of its title on either side.
TEST_F(Nib, RadioButtonsAreRoundAndTheBoxTitleBreaksItsFrame) {
  const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF}, gray{0x8000, 0x8000, 0x8000};
  ShowWindow(window);
  headless::ClearDisplayList(window);
  headless::Redraw(window, true);
  // The mark of the button at (20, 30)-(190, 50) is 12 pixels across,
  // centred at (26, 40); the one below is off.
  EXPECT_TRUE(samePixel(headless::PixelAt(window, 26, 40), black)) << "the dot";
  EXPECT_TRUE(samePixel(headless::PixelAt(window, 29, 40), white)) << "inside the ring";
  EXPECT_TRUE(samePixel(headless::PixelAt(window, 26, 34), black)) << "the ring's top";
  EXPECT_TRUE(samePixel(headless::PixelAt(window, 20, 34), white)) << "no square corner";
  EXPECT_TRUE(samePixel(headless::PixelAt(window, 26, 65), white)) << "no dot when off";
  EXPECT_TRUE(samePixel(headless::PixelAt(window, 26, 59), black));

  // The box (10, 10)-(200, 110): its frame's top edge lies at 18.
  Rect title{};
  std::vector<Rect> frame;
  bool inBox = false;
  for (const headless::DisplayItem& item : headless::DisplayList(window)) {
    if (item.op == headless::DisplayOp::Control) inBox = item.id.signature == FOUR_CHAR_CODE("Box ");
    if (!inBox) continue;
    if (item.op == headless::DisplayOp::Text) title = item.rect;
    if (item.op == headless::DisplayOp::PaintRect || item.op == headless::DisplayOp::FrameRect) frame.push_back(item.rect);
  }
  ASSERT_EQ(title.left, 18);
  ASSERT_EQ(frame.size(), 5u) << "two pieces of the top edge, the sides and the bottom";
  for (const Rect& piece : frame) {
    Rect meet{};
    EXPECT_FALSE(SectRect(&piece, &title, &meet)) << piece.left << "," << piece.top << "-" << piece.right << ","
                                                   << piece.bottom;
  }
  EXPECT_TRUE(samePixel(headless::PixelAt(window, 12, 18), gray));
  EXPECT_TRUE(samePixel(headless::PixelAt(window, title.right + 5, 18), gray));
  EXPECT_TRUE(samePixel(headless::PixelAt(window, 10, 100), gray));
  EXPECT_TRUE(samePixel(headless::PixelAt(window, 100, 109), gray));
}

TEST(NibErrors, MissingFilesWindowsAndMalformedDescriptions) {
  IBNibRef nib = nullptr;
  EXPECT_EQ(CreateNibReferenceWithCFBundle(testBundle(), CFSTR("NoSuchFile"), &nib), kIBCarbonRuntimeCantFindNibFile);
  ASSERT_EQ(CreateNibReferenceWithCFBundle(testBundle(), CFSTR("HeadlessTest"), &nib), noErr);
  const size_t before = headless::Windows().size();
  WindowRef window = reinterpret_cast<WindowRef>(1);
  EXPECT_EQ(CreateWindowFromNib(nib, CFSTR("Nowhere"), &window), kIBCarbonRuntimeCantFindObject);
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(CreateWindowFromNib(nib, CFSTR("Broken"), &window), kIBCarbonRuntimeObjectNotOfRequestedType);
  EXPECT_EQ(CreateWindowFromNib(nib, CFSTR("NotAnEmbedder"), &window), kIBCarbonRuntimeObjectNotOfRequestedType);
  EXPECT_EQ(headless::Windows().size(), before);  // nothing half-built is left
  EXPECT_EQ(CreateWindowFromNib(nib, nullptr, &window), paramErr);

  ASSERT_EQ(CreateWindowFromNib(nib, CFSTR("Sheet"), &window), noErr);
  WindowClass windowClass = 0;
  GetWindowClass(window, &windowClass);
  EXPECT_EQ(windowClass, UInt32(kSheetWindowClass));
  DisposeWindow(window);
  DisposeNibReference(nib);
}

// An icon control is drawn from its bundle's image Icons/<id>.png, scaled
// to its bounds, and the display list says which icon and image; without a
// readable image it is the grey square.
TEST(NibIcons, AnIconIsDrawnFromItsBundlesImage) {
  IBNibRef nib = nullptr;
  ASSERT_EQ(CreateNibReferenceWithCFBundle(testBundle(), CFSTR("HeadlessTest"), &nib), noErr);
  WindowRef window = nullptr;
  ASSERT_EQ(CreateWindowFromNib(nib, CFSTR("Icons"), &window), noErr);
  ShowWindow(window);
  headless::ClearDisplayList(window);
  headless::Redraw(window, true);
  std::vector<std::pair<SInt32, std::string>> icons;
  for (const headless::DisplayItem& item : headless::DisplayList(window))
    if (item.op == headless::DisplayOp::Icon) icons.emplace_back(item.icon, item.text);
  EXPECT_EQ(icons, (std::vector<std::pair<SInt32, std::string>>{{7, "Icons/7.png"}}));
  // The 2 x 1 image scaled up: red on the left of the icon, blue on the
  // right (blended where the two meet).
  const RGBColor left = headless::PixelAt(window, 10, 18), right = headless::PixelAt(window, 25, 18);
  EXPECT_EQ(std::vector<int>({left.red >> 8, left.green >> 8, left.blue >> 8}), std::vector<int>({255, 0, 0}));
  EXPECT_EQ(std::vector<int>({right.red >> 8, right.green >> 8, right.blue >> 8}), std::vector<int>({0, 0, 255}));
  // No image (8), no picture in it (9), no icon id: the grey square.
  for (int h : {38, 58, 78}) {
    const RGBColor grey = headless::PixelAt(window, h, 18);
    EXPECT_EQ(std::vector<int>({grey.red >> 8, grey.green >> 8, grey.blue >> 8}), std::vector<int>({128, 128, 128}))
        << h;
  }
  DisposeWindow(window);
  DisposeNibReference(nib);
}

// An icon whose image lets what is under it show through (half-transparent
// blue here) keeps its pixels when drawn again: drawn over its own
// picture, it would come out darker.
TEST(NibIcons, ATranslucentIconDrawnAgainKeepsItsPixels) {
  IBNibRef nib = nullptr;
  ASSERT_EQ(CreateNibReferenceWithCFBundle(testBundle(), CFSTR("HeadlessTest"), &nib), noErr);
  WindowRef window = nullptr;
  ASSERT_EQ(CreateWindowFromNib(nib, CFSTR("Translucent"), &window), noErr);
  headless::Redraw(window, true);
  const Rect icon = rect(10, 10, 26, 26);
  const std::vector<uint32_t> once = pixelsIn(window, icon);
  EXPECT_EQ(once.front() & 0xFFFF00, 0x7F7F00u) << std::hex << once.front();  // blue half over white
  Draw1Control(headless::FindControl(window, 0, 1));
  EXPECT_EQ(differingPixels(pixelsIn(window, icon), once), 0u);
  DisposeWindow(window);
  DisposeNibReference(nib);
}

}  // namespace
