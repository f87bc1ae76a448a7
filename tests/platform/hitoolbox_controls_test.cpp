#include "ui_test_util.h"

namespace {

using headless::Click;
using headless::PressKey;
using headless::TypeText;

struct KeySeen {
  std::u16string text;
  UInt32 modifiers = 0;
  int count = 0;
  OSStatus answer = eventNotHandledErr;
};

OSStatus seeKey(EventHandlerCallRef, EventRef event, void* data) {
  auto* seen = static_cast<KeySeen*>(data);
  ++seen->count;
  UInt32 size = 0;
  GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, 0, &size, nullptr);
  seen->text.assign(size / 2, u'\0');
  GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, size, nullptr, seen->text.data());
  EventRef raw = nullptr;
  GetEventParameter(event, kEventParamTextInputSendKeyboardEvent, typeEventRef, nullptr, sizeof raw, nullptr, &raw);
  GetEventParameter(raw, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof seen->modifiers, nullptr,
                    &seen->modifiers);
  return seen->answer;
}

const EventTypeSpec kKeyType = {kEventClassTextInput, kEventTextInputUnicodeForKeyEvent};

void select(ControlRef field, SInt16 start, SInt16 end) {
  ControlEditTextSelectionRec sel{start, end};
  ASSERT_EQ(SetControlData(field, 0, kControlEditTextSelectionTag, sizeof sel, &sel), noErr);
}

TEST(EditText, TypingEditsTheFocusedField) {
  TestWindow window;
  ControlRef field = editField(window, rect(10, 10, 30, 150), "");
  ControlRef other = editField(window, rect(40, 10, 60, 150), "x");
  EXPECT_EQ(Click(field), kControlEditTextPart);
  ControlRef focus = nullptr;
  GetKeyboardFocus(window, &focus);
  EXPECT_EQ(focus, field);

  TypeText(window, "héllo");
  EXPECT_EQ(textOf(field), "héllo");
  PressKey(window, 8);   // backspace
  PressKey(window, 28);  // left
  PressKey(window, 28);
  PressKey(window, 127);  // forward delete removes the 'l' after the caret
  EXPECT_EQ(textOf(field), "hél");
  select(field, 0, 3);
  TypeText(window, "J");
  EXPECT_EQ(textOf(field), "J");
  TypeText(window, "😀");  // two UTF-16 units, one key
  PressKey(window, 8);
  EXPECT_EQ(textOf(field), "J");
  PressKey(window, 'v', cmdKey);  // command keys insert nothing
  PressKey(window, 13);           // neither do return and the other control characters
  EXPECT_EQ(textOf(field), "J");

  PressKey(window, '\t');
  GetKeyboardFocus(window, &focus);
  EXPECT_EQ(focus, other);
  PressKey(window, '\t', shiftKey);
  GetKeyboardFocus(window, &focus);
  EXPECT_EQ(focus, field);
}

TEST(EditText, KeyEventsCarryTheTextAndTheRawModifiers) {
  TestWindow window;
  ControlRef field = editField(window, rect(10, 10, 30, 150), "");
  KeySeen seen;
  InstallEventHandler(GetControlEventTarget(field), seeKey, 1, &kKeyType, &seen, nullptr);
  SetKeyboardFocus(window, field, kControlEditTextPart);
  PressKey(window, 'A', shiftKey);
  EXPECT_EQ(seen.text, u"A");
  EXPECT_EQ(seen.modifiers, UInt32(shiftKey));
  EXPECT_EQ(textOf(field), "A");

  seen.answer = noErr;  // a handler that takes the key stops the default editing
  TypeText(window, "b");
  EXPECT_EQ(textOf(field), "A");
}

TEST(EditText, ADeactivatedFieldTakesNoInput) {
  TestWindow window;
  ControlRef field = editField(window, rect(10, 10, 30, 150), "keep");
  KeySeen atWindow;
  InstallEventHandler(GetWindowEventTarget(window), seeKey, 1, &kKeyType, &atWindow, nullptr);
  SetKeyboardFocus(window, field, kControlEditTextPart);
  DeactivateControl(field);
  ControlRef focus = field;
  GetKeyboardFocus(window, &focus);
  EXPECT_EQ(focus, nullptr);
  EXPECT_EQ(SetKeyboardFocus(window, field, kControlEditTextPart), errCouldntSetFocus);
  EXPECT_EQ(Click(field), kControlNoPart);  // heard of, not tracked: no focus
  GetKeyboardFocus(window, &focus);
  EXPECT_EQ(focus, nullptr);
  TypeText(window, "z");
  EXPECT_EQ(textOf(field), "keep");
  EXPECT_EQ(atWindow.count, 1);  // the key went to the window instead
}

// A field that is not being typed into (inactive) shows its text as a
// usable one does, in the normal or its own colour; only a disabled field,
// or one inside a disabled control, draws its text grey.
TEST(EditText, OnlyADisabledFieldDrawsItsTextGrey) {
  const RGBColor black{0, 0, 0}, grey{0x8000, 0x8000, 0x8000}, blue{0, 0, 0xFFFF};
  const struct {
    const char* state;
    void (*set)(ControlRef field, ControlRef box);
    bool ownColour;
    RGBColor expected;
  } cases[] = {
      {"active", [](ControlRef, ControlRef) {}, false, black},
      {"inactive", [](ControlRef field, ControlRef) { DeactivateControl(field); }, false, black},
      {"in an inactive box", [](ControlRef, ControlRef box) { DeactivateControl(box); }, false, black},
      {"inactive, own colour", [](ControlRef field, ControlRef) { DeactivateControl(field); }, true, blue},
      {"disabled", [](ControlRef field, ControlRef) { DisableControl(field); }, false, grey},
      {"in a disabled box", [](ControlRef, ControlRef box) { DisableControl(box); }, true, grey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    TestWindow window(300, 120);
    ControlRef box = userPane(window, rect(0, 0, 100, 300));
    ControlRef field = editField(window, rect(10, 10, 30, 150), "Ada");
    ASSERT_EQ(EmbedControl(field, box), noErr);
    if (c.ownColour) {
      ControlFontStyleRec style{};
      style.flags = kControlUseForeColorMask;
      style.foreColor = blue;
      SetControlFontStyle(field, &style);
    }
    c.set(field, box);
    headless::ClearDisplayList(window);
    Draw1Control(field);
    int texts = 0;
    for (const headless::DisplayItem& item : headless::DisplayList(window)) {
      if (item.op != headless::DisplayOp::Text) continue;
      ++texts;
      EXPECT_EQ(item.text, "Ada");
      EXPECT_TRUE(sameColor(item.color, c.expected))
          << std::hex << item.color.red << " " << item.color.green << " " << item.color.blue;
    }
    EXPECT_EQ(texts, 1);
  }
}

TEST(EditText, AHandlerMayActivateTheDeactivatedFieldItIsClickedOn) {
  // An editable list keeps its fields inactive until one is clicked: its
  // click handler activates that field, and the click then gives it the
  // focus.
  TestWindow window;
  ControlRef field = editField(window, rect(10, 10, 30, 150), "note");
  DeactivateControl(field);
  const EventTypeSpec click = {kEventClassControl, kEventControlClick};
  InstallEventHandler(
      GetWindowEventTarget(window),
      [](EventHandlerCallRef, EventRef e, void*) -> OSStatus {
        ControlRef clicked = nullptr;
        GetEventParameter(e, kEventParamDirectObject, typeControlRef, nullptr, sizeof clicked, nullptr, &clicked);
        ActivateControl(clicked);
        return eventNotHandledErr;
      },
      1, &click, nullptr, nullptr);
  EXPECT_EQ(Click(field), kControlEditTextPart);
  ControlRef focus = nullptr;
  GetKeyboardFocus(window, &focus);
  EXPECT_EQ(focus, field);
  TypeText(window, "s");
  EXPECT_EQ(textOf(field), "notes");
}

TEST(EditText, PasswordFieldsShowBulletsAndKeepTheClearText) {
  TestWindow window;
  ControlRef field = editField(window, rect(10, 10, 30, 150), "", true);
  SetKeyboardFocus(window, field, kControlEditTextPart);
  TypeText(window, "s3cr");
  EXPECT_EQ(textOf(field, kControlEditTextPasswordTag), "s3cr");
  EXPECT_EQ(textOf(field, kControlEditTextTextTag), "••••");

  CFStringRef clear = nullptr;
  ASSERT_EQ(GetControlData(field, 0, kControlEditTextPasswordCFStringTag, sizeof clear, &clear, nullptr), noErr);
  EXPECT_EQ(utf8(clear), "s3cr");
  CFRelease(clear);

  select(field, 4, 4);
  headless::Paste(window, "et");
  EXPECT_EQ(textOf(field, kControlEditTextPasswordTag), "s3cret");
  EXPECT_EQ(textOf(field, kControlEditTextTextTag), "••••••");

  // A character outside the basic plane is one bullet, read or drawn.
  SetControlData(field, 0, kControlEditTextPasswordTag, 5, "a\xF0\x9F\x98\x80");
  EXPECT_EQ(textOf(field, kControlEditTextTextTag), "••");
  headless::ClearDisplayList(window);
  Draw1Control(field);
  std::vector<std::string> drawn;
  for (const auto& item : headless::DisplayList(window))
    if (item.op == headless::DisplayOp::Text) drawn.push_back(item.text);
  EXPECT_EQ(drawn, (std::vector<std::string>{"••"}));

  const char masked[] = "\xA5\xA5\xA5";  // not UTF-8: read as Mac OS Roman bullets
  SetControlData(field, 0, kControlEditTextPasswordTag, 3, masked);
  EXPECT_EQ(textOf(field, kControlEditTextPasswordTag), "•••");
}

// What the display list holds of a field's last picture: the text drawn
// (the characters in view), and its caret (empty when none).
struct FieldPicture {
  std::string text;
  Rect textRect{0, 0, 0, 0};
  Rect caret{0, 0, 0, 0};
};

FieldPicture lastPictureOf(WindowRef window, ControlRef field) {
  FieldPicture picture;
  for (const headless::DisplayItem& item : headless::DisplayList(window)) {
    if (item.op == headless::DisplayOp::Control && item.control == field) picture = FieldPicture{};
    if (item.op == headless::DisplayOp::Text) {
      picture.text = item.text;
      picture.textRect = item.rect;
    }
    if (item.op == headless::DisplayOp::Caret) picture.caret = item.rect;
  }
  return picture;
}

bool isBlack(WindowRef window, int h, int v) { return sameColor(headless::PixelAt(window, h, v), RGBColor{0, 0, 0}); }

// A focused field holding more text than it shows keeps its caret in view:
// the text scrolls as little as that takes, the caret is drawn (a bar in
// the text's colour), and a password field does the same with its
// bullets. Without the focus the field shows its start and no caret.
TEST(EditText, AFocusedFieldKeepsItsCaretInView) {
  const std::string typed = "The quick brown fox jumps over the lazy dog";
  const struct {
    const char* what;
    bool password;
    std::string shown;
  } cases[] = {
      {"plain", false, typed},
      {"password", true, [&] {
         std::string bullets;
         for (size_t i = 0; i < typed.size(); ++i) bullets += "•";
         return bullets;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestWindow window(300, 120);
    ControlRef field = editField(window, rect(10, 10, 30, 150), "", c.password);
    const int inLeft = 13, inRight = 147;  // inside the frame and its margin
    SetKeyboardFocus(window, field, kControlEditTextPart);
    TypeText(window, "Ada");
    FieldPicture shown = lastPictureOf(window, field);
    EXPECT_EQ(shown.textRect.left, inLeft);  // fits: not scrolled
    EXPECT_EQ(shown.caret.left, shown.textRect.right);
    EXPECT_EQ(shown.caret.right - shown.caret.left, 1);

    select(field, 0, 3);
    headless::ClearDisplayList(window);
    TypeText(window, typed);
    ASSERT_EQ(textOf(field, c.password ? kControlEditTextPasswordTag : kControlEditTextTextTag), typed);
    shown = lastPictureOf(window, field);
    // The text's end at the field's right edge, the caret after it; what
    // scrolled out of view on the left is not drawn.
    EXPECT_EQ(shown.caret.left, inRight - 1);
    EXPECT_EQ(shown.textRect.right, shown.caret.left);
    EXPECT_LT(shown.text.size(), c.shown.size());
    EXPECT_EQ(c.shown.substr(c.shown.size() - shown.text.size()), shown.text);
    EXPECT_LE(shown.textRect.left, inLeft);
    for (int v = shown.caret.top; v < shown.caret.bottom; ++v) EXPECT_TRUE(isBlack(window, shown.caret.left, v)) << v;
    // The glyph cut by the left edge stays inside the field's margin.
    for (int v = 11; v < 29; ++v)
      for (int h : {11, 12}) EXPECT_TRUE(sameColor(headless::PixelAt(window, h, v), RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));

    // The caret moving back within view scrolls nothing.
    const Rect scrolled = shown.textRect;
    for (int i = 0; i < 5; ++i) PressKey(window, 28);  // left
    shown = lastPictureOf(window, field);
    EXPECT_TRUE(EqualRect(&shown.textRect, &scrolled));
    EXPECT_LT(shown.caret.left, inRight - 1);
    EXPECT_GT(shown.caret.left, inLeft);
    PressKey(window, 1);  // home: the start
    shown = lastPictureOf(window, field);
    EXPECT_EQ(shown.caret.left, inLeft);
    EXPECT_EQ(shown.textRect.left, inLeft);
    EXPECT_EQ(shown.text, c.shown);
    for (int v = shown.caret.top; v < shown.caret.bottom; ++v) EXPECT_TRUE(isBlack(window, inLeft, v)) << v;
    PressKey(window, 4);  // end
    for (int i = 0; i < 10; ++i) PressKey(window, 8);  // backspace: the end stays at the edge
    shown = lastPictureOf(window, field);
    EXPECT_EQ(shown.caret.left, inRight - 1);
    EXPECT_EQ(shown.textRect.right, shown.caret.left);

    ClearKeyboardFocus(window);
    shown = lastPictureOf(window, field);
    EXPECT_TRUE(EmptyRect(&shown.caret));
    EXPECT_EQ(shown.textRect.left, inLeft);
    EXPECT_EQ(shown.text, c.shown.substr(0, c.password ? (typed.size() - 10) * 3 : typed.size() - 10));
  }
}

TEST(EditText, PasteGoesToTheFocusedFieldAsACommand) {
  TestWindow window;
  ControlRef field = editField(window, rect(10, 10, 30, 150), "ab");
  SetKeyboardFocus(window, field, kControlEditTextPart);
  select(field, 1, 1);
  headless::Paste(window, "XY");
  EXPECT_EQ(textOf(field), "aXYb");

  // A field whose handler refuses the paste keeps its text.
  const EventTypeSpec cmd = {kEventClassCommand, kEventCommandProcess};
  InstallEventHandler(
      GetControlEventTarget(field),
      [](EventHandlerCallRef, EventRef e, void*) -> OSStatus {
        if (commandOf(e) != kHICommandPaste) return eventNotHandledErr;
        SysBeep(1);
        return noErr;
      },
      1, &cmd, nullptr, nullptr);
  headless::Paste(window, "ZZ");
  EXPECT_EQ(textOf(field), "aXYb");
  EXPECT_EQ(headless::BeepCount(), 1);
}

TEST(Controls, ValuesArePinnedToTheRange) {
  TestWindow window;
  ControlRef box = checkBox(window, rect(10, 10, 30, 100), "Box");
  SetControl32BitMaximum(box, 100000);
  SetControl32BitValue(box, 70000);
  EXPECT_EQ(GetControl32BitValue(box), 70000);
  EXPECT_EQ(GetControlValue(box), 32767);  // 16-bit readers are pinned
  SetControlMaximum(box, 5);
  EXPECT_EQ(GetControlValue(box), 5);  // a lower maximum lowers the value
  SetControlValue(box, -3);
  EXPECT_EQ(GetControlValue(box), 0);
  SetControlMinimum(box, 2);
  EXPECT_EQ(GetControlValue(box), 2);
}

TEST(Controls, EmbeddingRulesAndLatchedState) {
  TestWindow window;
  ControlRef pane = userPane(window, rect(0, 0, 100, 100));
  ControlRef plain = nullptr;
  Rect r = rect(0, 0, 10, 10);
  CreateUserPaneControl(window, &r, 0, &plain);
  ControlRef box = checkBox(window, rect(10, 10, 30, 90), "Box");
  ControlRef root = nullptr;
  ASSERT_EQ(GetRootControl(window, &root), noErr);
  EXPECT_EQ(CreateRootControl(window, &root), errRootAlreadyExists);

  EXPECT_EQ(EmbedControl(box, plain), errControlIsNotEmbedder);
  EXPECT_EQ(EmbedControl(pane, pane), errCantEmbedIntoSelf);
  EXPECT_EQ(EmbedControl(root, pane), errCantEmbedRoot);
  ASSERT_EQ(EmbedControl(box, pane), noErr);
  EXPECT_EQ(EmbedControl(pane, box), errCantEmbedIntoSelf);  // would make a cycle

  UInt16 count = 0;
  CountSubControls(pane, &count);
  EXPECT_EQ(count, 1);
  ControlRef sub = nullptr;
  EXPECT_EQ(GetIndexedSubControl(pane, 1, &sub), noErr);
  EXPECT_EQ(sub, box);
  EXPECT_EQ(GetIndexedSubControl(pane, 2, &sub), paramErr);

  HideControl(pane);
  EXPECT_FALSE(IsControlVisible(box));
  ShowControl(pane);
  EXPECT_TRUE(IsControlVisible(box));
  DisableControl(pane);
  EXPECT_FALSE(IsControlEnabled(box));
  EnableControl(pane);
  HiliteControl(box, kControlInactivePart);  // the old way of disabling
  EXPECT_FALSE(IsControlEnabled(box));

  // MoveControl carries embedded controls along.
  MoveControl(pane, 20, 30);
  Rect b;
  GetControlBounds(box, &b);
  EXPECT_EQ(b.left, 30);
  EXPECT_EQ(b.top, 40);
}

TEST(Controls, EmbeddingInAnotherWindowMovesTheTree) {
  TestWindow source, pane;
  ControlRef group = userPane(source, rect(0, 0, 50, 50));
  ControlRef box = checkBox(source, rect(5, 5, 20, 45), "Box");
  ControlID id{FOUR_CHAR_CODE("chk "), 7};
  SetControlID(box, &id);
  EmbedControl(box, group);
  ControlRef host = userPane(pane, rect(0, 0, 100, 100));
  ASSERT_EQ(EmbedControl(group, host), noErr);
  EXPECT_EQ(GetControlOwner(box), pane.get());
  DisposeWindow(source);  // the moved controls survive their old window
  ControlRef found = nullptr;
  EXPECT_EQ(GetControlByID(pane, &id, &found), noErr);
  EXPECT_EQ(found, box);
}

TEST(Controls, DataTagsByKind) {
  TestWindow window;
  ControlRef text = nullptr;
  Rect r = rect(0, 0, 20, 100);
  Owned<CFStringRef> hello(makeString("Hello"));
  ASSERT_EQ(CreateStaticTextControl(window, &r, hello, nullptr, &text), noErr);
  EXPECT_EQ(textOf(text, kControlStaticTextTextTag), "Hello");
  Owned<CFStringRef> bye(makeString("Bye"));
  CFStringRef value = bye;
  EXPECT_EQ(SetControlData(text, 0, kControlStaticTextCFStringTag, sizeof value, &value), noErr);
  EXPECT_EQ(textOf(text, kControlStaticTextTextTag), "Bye");
  EXPECT_EQ(SetControlData(text, 0, kControlStaticTextCFStringTag, 1, &value), errDataSizeMismatch);
  EXPECT_EQ(SetControlData(text, 0, kControlEditTextPasswordTag, 3, "abc"), errDataNotSupported);

  ControlRef box = checkBox(window, rect(30, 0, 50, 100), "Box");
  EXPECT_EQ(SetControlData(box, 0, kControlStaticTextTextTag, 3, "abc"), errDataNotSupported);

  ControlFontStyleRec style{};
  style.flags = kControlUseSizeMask | kControlUseJustMask;
  style.size = 11;
  style.just = teFlushRight;
  SetControlFontStyle(box, &style);
  ControlFontStyleRec back{};
  GetControlFontStyle(box, &back);
  EXPECT_EQ(back.flags, style.flags);
  EXPECT_EQ(back.size, 11);
  EXPECT_EQ(back.just, teFlushRight);
}

// Properties are bytes kept by creator and tag: replaced whole, read back
// as set, refused to a short buffer, gone once removed; none for creator 0.
TEST(Controls, PropertiesByCreatorAndTag) {
  TestWindow window;
  ControlRef box = checkBox(window, rect(0, 0, 20, 100), "Box");
  const OSType creator = FOUR_CHAR_CODE("test"), tag = FOUR_CHAR_CODE("titl");
  ByteCount size = 99;
  EXPECT_EQ(GetControlPropertySize(box, creator, tag, &size), controlPropertyNotFoundErr);
  EXPECT_EQ(SetControlProperty(box, creator, tag, 5, "whole"), noErr);
  EXPECT_EQ(SetControlProperty(box, creator, tag, 3, "cut"), noErr);
  EXPECT_EQ(SetControlProperty(box, creator, FOUR_CHAR_CODE("othr"), 0, nullptr), noErr);
  ASSERT_EQ(GetControlPropertySize(box, creator, tag, &size), noErr);
  EXPECT_EQ(size, 3u);
  char buffer[8] = {};
  EXPECT_EQ(GetControlProperty(box, creator, tag, 2, &size, buffer), errDataSizeMismatch);
  ASSERT_EQ(GetControlProperty(box, creator, tag, sizeof buffer, &size, buffer), noErr);
  EXPECT_EQ(std::string(buffer, size), "cut");
  EXPECT_EQ(GetControlPropertySize(box, FOUR_CHAR_CODE("else"), tag, &size), controlPropertyNotFoundErr);
  EXPECT_EQ(SetControlProperty(box, 0, tag, 3, "abc"), controlPropertyInvalid);
  EXPECT_EQ(RemoveControlProperty(box, creator, tag), noErr);
  EXPECT_EQ(RemoveControlProperty(box, creator, tag), controlPropertyNotFoundErr);
  EXPECT_EQ(GetControlProperty(box, creator, tag, sizeof buffer, &size, buffer), controlPropertyNotFoundErr);
}

int gDrawCalls = 0;

TEST(Controls, UserPaneDrawProcedureRunsWhenDrawn) {
  TestWindow window;
  ControlRef pane = userPane(window, rect(0, 0, 20, 20));
  ControlUserPaneDrawUPP proc = NewControlUserPaneDrawUPP([](ControlRef, ControlPartCode) { ++gDrawCalls; });
  ASSERT_EQ(SetControlData(pane, 0, kControlUserPaneDrawProcTag, sizeof proc, &proc), noErr);
  gDrawCalls = 0;
  Draw1Control(pane);
  EXPECT_EQ(gDrawCalls, 1);
  HideControl(pane);
  Draw1Control(pane);  // hidden controls do not draw
  EXPECT_EQ(gDrawCalls, 1);
}

TEST(Menus, ItemsAndWidth) {
  MenuRef menu = nullptr;
  ASSERT_EQ(CreateNewMenu(1, 0, &menu), noErr);
  for (const char* title : {"Low", "Medium", "High"}) {
    Owned<CFStringRef> t(makeString(title));
    AppendMenuItemTextWithCFString(menu, t, 0, 0, nullptr);
  }
  EXPECT_EQ(CountMenuItems(menu), 3);
  // The widest item, "Medium" (M 12, e 7, d 8, i 3, u 8, m 12), plus 28.
  EXPECT_EQ(GetMenuWidth(menu), 50 + 28);
  Owned<CFStringRef> t(makeString("Lowest"));
  EXPECT_EQ(SetMenuItemTextWithCFString(menu, 1, t), noErr);
  EXPECT_EQ(SetMenuItemTextWithCFString(menu, 4, t), paramErr);
  DeleteMenuItems(menu, 2, 5);  // only what exists goes
  EXPECT_EQ(CountMenuItems(menu), 1);
  CFStringRef first = nullptr;
  CopyMenuItemTextAsCFString(menu, 1, &first);
  EXPECT_EQ(utf8(first), "Lowest");
  CFRelease(first);
  DisposeMenu(menu);
}

}  // namespace
