// The colour pane and its expert-colour dialog as pdehost paints them, read
// from the text it writes beside each picture (--display-list): every
// control inside its window and apart from the others, every text inside
// its control and none shown twice, the pane within the size it declares,
// and the dialog's flow diagram whole from each source into the output,
// locally and against simulated print servers, after each choice a user
// makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../support/closed_port.h"
#include "../support/window_geometry.h"
#include "host_folder.h"
#include "host_picture.h"
#include "platform/textmetrics.h"
#include "printserver/server.h"

namespace {

const std::string kBundle = std::string(VEK_BINARY_DIR) + "/bundles/Pigmora.plugin";
const std::string kEveryOption = std::string(VEK_FIXTURES) + "/host/colour-every-option.ppd";
const std::string kLongTitles = std::string(VEK_FIXTURES) + "/host/colour-long-titles.ppd";
const std::string kLongChoices = std::string(VEK_FIXTURES) + "/host/colour-long-choices.ppd";
const std::string kAlikeTitles = std::string(VEK_FIXTURES) + "/host/colour-alike-titles.ppd";
const std::string kColourPrinter = std::string(VEK_EXAMPLES) + "/printserver/colour-printer.txt";
const std::string kSeparationPrinter = std::string(VEK_FIXTURES) + "/printserver/colour-separation.txt";

std::unique_ptr<printserver::PrintServer> Server(const std::string& data) {
  printserver::PrintServerConfig config;
  std::string error;
  EXPECT_TRUE(printserver::loadServerData(data, &config.data, &error)) << error;
  auto server = std::make_unique<printserver::PrintServer>(std::move(config));
  EXPECT_TRUE(server->start());
  return server;
}

// The window of the pictures named, as painted up to the last of them: the
// controls as the last text has them, everything drawn since the window
// was made.
geometry::Window Painted(const HostFolder& folder, const std::vector<std::string>& pictures) {
  geometry::Window window;
  for (const std::string& picture : pictures) {
    const std::string text = ReadFile(folder.path() + "/" + picture + ".txt");
    EXPECT_TRUE(geometry::AddText(text, window)) << picture;
  }
  return window;
}

std::string LayoutFaults(const geometry::Window& w) {
  std::vector<std::string> faults = geometry::PlacementFaults(w);
  const std::vector<std::string> texts = geometry::TextFaults(w);
  faults.insert(faults.end(), texts.begin(), texts.end());
  return geometry::Joined(faults);
}

std::string AllFaults(const geometry::Window& w) {
  return geometry::Joined(geometry::FlowFaults(w)) + LayoutFaults(w);
}

// The faults of the window as painted up to each picture in turn, each
// under the picture's name.
std::string FaultsUpToEach(const HostFolder& folder, const std::vector<std::string>& pictures) {
  std::string out;
  std::vector<std::string> upTo;
  for (const std::string& picture : pictures) {
    upTo.push_back(picture);
    const std::string faults = AllFaults(Painted(folder, upTo));
    if (!faults.empty()) out += "\n" + picture + ":" + faults;
  }
  return out;
}

// The texts a control drew the last time it was drawn, one after another.
std::string DrawnText(const geometry::Window& w, const std::string& id) {
  const geometry::Control* control = w.find(id);
  if (!control) return "<no " + id + ">";
  std::string out;
  const auto drawings = geometry::LastDrawings(w);
  const auto found = drawings.find(geometry::DrawingOf(*control));
  if (found != drawings.end())
    for (const geometry::Item* item : found->second)
      if (item->op == geometry::Item::Text) out += item->text;
  return out;
}

// The last text a control drew the last time it was drawn; null when none.
const geometry::Item* DrawnTextItem(const geometry::Window& w, const std::string& id) {
  const geometry::Control* control = w.find(id);
  if (!control) return nullptr;
  const auto drawings = geometry::LastDrawings(w);
  const auto found = drawings.find(geometry::DrawingOf(*control));
  const geometry::Item* last = nullptr;
  if (found != drawings.end())
    for (const geometry::Item* item : found->second)
      if (item->op == geometry::Item::Text) last = item;
  return last;
}

// The width of an ASCII text in the system font 13, "…" counted as the
// character it is.
int SystemWidth(const std::string& text) {
  const std::string ellipsis = "\u2026";
  int width = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool cut = text.compare(i, ellipsis.size(), ellipsis) == 0;
    width += textmetrics::charWidth(cut ? 0x2026 : char32_t(text[i]), 13, false);
    if (cut) i += ellipsis.size() - 1;
  }
  return width;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The picture's pixel as rrggbb; 0xFF000000 when it cannot be read.
uint32_t PixelAt(const std::string& png, int h, int v) {
  const Picture picture(png);
  return picture.Contains(h, v) ? picture.At(h, v) : 0xFF000000;
}

// The pane's height as the host reports the size Prologue gave.
int DeclaredHeight(const std::string& out) {
  const std::string at = "  size: 525 x ";
  const size_t found = out.find(at);
  return found == std::string::npos ? -1 : std::atoi(out.c_str() + found + at.size());
}

// The pane holds what it shows within the size it declares, above the
// dialog's buttons, for the example printer's two options and for five.
TEST(HostColourLayout, ThePaneHoldsAllItShowsInItsDeclaredSize) {
  struct Case {
    const char* ppd;
    size_t options;
  } cases[] = {{nullptr, 2}, {kEveryOption.c_str(), 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ppd ? c.ppd : "the example printer");
    HostFolder folder(ClosedPort(), kBundle);
    std::vector<std::string> arguments = {"--display-list", "--script",
                                          folder.Script("wait Settings…\nsnapshot pane.png\nok\n")};
    if (c.ppd) arguments.insert(arguments.end(), {"--ppd", c.ppd});
    const HostRun run = folder.Run(arguments);
    ASSERT_EQ(run.status, 0) << run.out;
    const int height = DeclaredHeight(run.out);
    ASSERT_GT(height, 0) << run.out;
    const geometry::Window w = Painted(folder, {"pane"});
    EXPECT_EQ(LayoutFaults(w), "");
    size_t options = 0;
    for (const geometry::Control& control : w.controls) {
      if (!control.visible || control.depth < 1 || control.kind == "root") continue;
      // The buttons are the dialog's; the rest is the pane's.
      if (control.depth == 1 && control.kind == "push") continue;
      EXPECT_TRUE((geometry::Box{0, 0, 525, height}.holds(control.bounds)))
          << control.kind << " " << control.id << " " << control.bounds.str() << " outside 525 x " << height;
      if (control.id.rfind("Cntl/", 0) == 0 && control.id != "Cntl/108") ++options;
    }
    EXPECT_EQ(options, c.options);
  }
}

// A PPD with every expert option: the diagram as first shown, and after
// the separation, the RGB source, spot colours, the speed and pure black
// change; then the custom-RGB dialog.
TEST(HostColourLayout, TheFlowIsWholeForEveryOptionAndEachChoice) {
  HostFolder folder(ClosedPort(), kBundle);
  const HostRun run = folder.Run(
      {"--display-list", "--ppd", kEveryOption, "--script",
       folder.Script("wait Settings…\nbutton Settings…\nsnapshot e1.png\n"
                     "choose RGB Separation | Simulation\nsnapshot e2.png\n"
                     "choose RGB Source | None\nsnapshot e3.png\n"
                     "choose Black Overprint | On\nsnapshot e4.png\n"
                     "check Spot Color Matching\nchoose Simulation Speed | Fast\nsnapshot e5.png\n"
                     "check Pure Black Text and Graphics\nsnapshot e6.png\n"
                     "choose RGB Source | Custom\ndialog RGBCustomSetup\n  snapshot custom.png\n  button OK\n"
                     "button Custom Setup...\nbutton OK\nok\n")});
  ASSERT_EQ(run.status, 0) << run.out;
  const std::vector<std::string> pictures = {"e1", "e2", "e3", "e4", "e5", "e6"};
  EXPECT_EQ(FaultsUpToEach(folder, pictures), "");
  // The custom-RGB dialog too.
  const geometry::Window custom = Painted(folder, {"custom"});
  EXPECT_EQ(custom.name, "RGBCustomSetup");
  EXPECT_EQ(LayoutFaults(custom), "");
  // Both black-overprint options have a place of their own.
  const geometry::Window w = Painted(folder, pictures);
  EXPECT_EQ(w.name, "PigmoraUI");
  ASSERT_NE(w.find("PGMA/210"), nullptr);
  ASSERT_NE(w.find("PGMA/212"), nullptr);
  EXPECT_TRUE(w.find("PGMA/210")->visible && w.find("PGMA/212")->visible);
}

// The example printer lacks several options (speed, spot colours, the
// overprint style): their rows and arrows are not drawn, and the paths go
// round their places.
TEST(HostColourLayout, TheFlowIsWholeWithoutTheOptionsAPrinterLacks) {
  HostFolder folder(ClosedPort(), kBundle);
  const HostRun run = folder.Run({"--display-list", "--script",
                                  folder.Script("wait Settings…\nbutton Settings…\nsnapshot e1.png\n"
                                                "choose RGB Separation | Simulation\nsnapshot e2.png\nbutton OK\nok\n")});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(FaultsUpToEach(folder, {"e1", "e2"}), "");
  const geometry::Window w = Painted(folder, {"e1", "e2"});
  for (const char* hidden : {"PGMA/503", "Line/14", "Line/15", "Line/16"})
    EXPECT_FALSE(w.find(hidden)->visible) << hidden << ": the spot row without its option";
}

// The demo's colour printer: its server sends neither a rendering style
// nor a separation. The RGB path leaves from the source; a device link's
// path reaches the output, and leaving the link brings back no separation
// path.
TEST(HostColourLayout, TheServersFlowWithAndWithoutADeviceLink) {
  auto server = Server(kColourPrinter);
  HostFolder folder(server->port(), kBundle);
  const HostRun run = folder.Run(
      {"--display-list", "--server-address", "127.0.0.1", "--script",
       folder.Script("wait Settings…\ncheck Use two-way communication\nwait Settings…\nbutton Settings…\n"
                     "snapshot e1.png\nchoose Output Profile | Glossy paper\nsnapshot e2.png\n"
                     "choose Output Profile | Printer default\nsnapshot e3.png\nbutton OK\nok\n")});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(FaultsUpToEach(folder, {"e1", "e2", "e3"}), "");
  const geometry::Window w = Painted(folder, {"e1", "e2", "e3"});
  for (const char* hidden : {"Line/2", "Line/22", "Line/8", "Line/9", "Line/10", "Line/24"})
    EXPECT_FALSE(w.find(hidden)->visible) << hidden;
}

// A server with a separation: each setting of it, a device link while the
// simulation is chosen (the link's path reaches the output in its own pen),
// the link left, and black overprint on.
TEST(HostColourLayout, TheServersFlowThroughEachSeparationAndALink) {
  auto server = Server(kSeparationPrinter);
  HostFolder folder(server->port(), kBundle);
  const HostRun run = folder.Run(
      {"--display-list", "--server-address", "127.0.0.1", "--script",
       folder.Script("wait Settings…\ncheck Use two-way communication\nwait Settings…\nbutton Settings…\n"
                     "snapshot e1.png\nradio Simulation\nsnapshot e2.png\n"
                     "choose Output Profile | Glossy paper\nsnapshot e3.png\n"
                     "choose Output Profile | Printer default\nsnapshot e4.png\n"
                     "radio Output\nsnapshot e5.png\nchoose Black Overprint | On\nsnapshot e6.png\n"
                     "button OK\nok\n")});
  ASSERT_EQ(run.status, 0) << run.out;
  const std::vector<std::string> pictures = {"e1", "e2", "e3", "e4", "e5", "e6"};
  EXPECT_EQ(FaultsUpToEach(folder, pictures), "");
  // Overprint style: disabled, title and buttons, until black overprint
  // is on.
  const geometry::Window before = Painted(folder, {"e1", "e2", "e3", "e4", "e5"});
  const geometry::Window after = Painted(folder, pictures);
  for (const char* id : {"BIDI/209", "PGMA/109"}) {
    EXPECT_FALSE(before.find(id)->enabled) << id;
    EXPECT_TRUE(after.find(id)->enabled) << id;
  }
}

// Titles longer than their places: on the pane a pop-up of 200 characters
// and a check box whose title is 364 pixels wide; in the dialog titles
// wider than their columns. Each stays in its place and ends with an
// ellipsis, and the pop-up still shows its value.
TEST(HostColourLayout, LongTitlesStayInTheirPlaces) {
  HostFolder folder(ClosedPort(), kBundle);
  const HostRun run = folder.Run({"--display-list", "--ppd", kLongTitles, "--script",
                                  folder.Script("wait Settings…\nsnapshot pane.png\nbutton Settings…\n"
                                                "snapshot e1.png\nbutton OK\nok\n")});
  ASSERT_EQ(run.status, 0) << run.out;
  const geometry::Window pane = Painted(folder, {"pane"});
  EXPECT_EQ(LayoutFaults(pane), "");
  const std::string popup = DrawnText(pane, "Cntl/103");
  EXPECT_EQ(popup.rfind("Brightness of the whole page", 0), 0u) << popup;
  EXPECT_TRUE(EndsWith(popup, "\u2026 Normal")) << "the title cut, the value whole: " << popup;
  const std::string box = DrawnText(pane, "Cntl/307");
  EXPECT_TRUE(EndsWith(box, "\u2026")) << box;

  const geometry::Window dialog = Painted(folder, {"e1"});
  EXPECT_EQ(AllFaults(dialog), "");
  struct Title {
    const char* id;
    int right;  // the column's right edge
  } titles[] = {{"PGMA/101", 270}, {"PGMA/104", 640}, {"PGMA/207", 300}, {"PGMA/208", 300}};
  for (const Title& t : titles) {
    const geometry::Control* control = dialog.find(t.id);
    ASSERT_NE(control, nullptr) << t.id;
    EXPECT_TRUE(control->visible) << t.id;
    EXPECT_LE(control->bounds.right, t.right) << t.id;
    EXPECT_TRUE(EndsWith(DrawnText(dialog, t.id), "\u2026")) << t.id << ": " << DrawnText(dialog, t.id);
  }
  EXPECT_EQ(DrawnText(dialog, "PGMA/102"), "Rendering Style:");
}

// A pane pop-up with a short title and long choices, through pdehost:
// chosen by its whole title, it shows its title whole, one space before
// the value, beside "Normal" and beside the 52-character choice that
// leaves it room, cut only as much as the wider choice needs ("Brig…":
// "Brigh…" would not fit), and whole again back at "Normal"; the value is
// whole each time. The pictures agree: ink where the text item lies, the
// button's face from its end to the arrow, the whole title's pixels alike
// in each picture that shows it whole, the value's ink one space after
// the title, and the ellipsis drawn where the item has it. In the dialog a
// rendering style wider than its pop-up is cut at its end.
TEST(HostColourLayout, APopUpsTitleGivesWayOnlyToTheValueItShows) {
  const std::string lighter = "Lighter, fit for thin or light stock, with less fill";
  const std::string darker = "Darker, for heavy art papers that take up lots of ink";
  const std::string colorimetric = "Relative Colorimetric, with black point compensation";
  HostFolder folder(ClosedPort(), kBundle);
  const HostRun run = folder.Run(
      {"--display-list", "--ppd", kLongChoices, "--script",
       folder.Script("wait Settings…\nsnapshot p1.png\nchoose Brightness | " + lighter + "\nsnapshot p2.png\n" +
                     "choose Brightness | " + darker + "\nsnapshot p3.png\nchoose Brightness | Normal\n" +
                     "snapshot p4.png\nbutton Settings…\nchoose Rendering Style | " + colorimetric +
                     "\nsnapshot e1.png\nchoose Rendering Style | Photographic\nsnapshot e2.png\nbutton OK\nok\n")});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out.find("no pop-up"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("*QWBrightness Normal"), std::string::npos) << run.out;

  // The title ends in ": "; one space still parts it from the value.
  const std::string title = "Brightness: ";
  const struct {
    const char* picture;
    std::string shown;
    bool whole;
  } steps[] = {{"p1", "Brightness: Normal", true},
               {"p2", "Brightness: " + lighter, true},
               {"p3", "Brig\u2026 " + darker, false},
               {"p4", "Brightness: Normal", true}};
  const int titleWidth = SystemWidth(title);
  std::vector<uint32_t> wholeTitle;
  std::vector<std::string> upTo;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.picture);
    upTo.push_back(step.picture);
    const geometry::Window pane = Painted(folder, upTo);
    EXPECT_EQ(LayoutFaults(pane), "");
    const geometry::Control* popup = pane.find("Cntl/103");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title, title) << "the control keeps its whole title";
    const geometry::Item* text = DrawnTextItem(pane, "Cntl/103");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, step.shown);
    EXPECT_EQ(text->box.right - text->box.left, SystemWidth(step.shown));

    const Picture picture(folder.path() + "/" + step.picture + ".png");
    ASSERT_FALSE(picture.Empty());
    const geometry::Box& box = text->box;
    int darkest = 0xFF;
    for (uint32_t pixel : picture.Area(box.left, box.top, box.right, box.bottom))
      darkest = std::min(darkest, Darkest(pixel));
    EXPECT_LT(darkest, 0x80) << "the text's ink";
    const std::vector<uint32_t> after = picture.Area(box.right, box.top, popup->bounds.right - 16, box.bottom);
    EXPECT_EQ(std::count(after.begin(), after.end(), 0xDDDDDDu), std::ptrdiff_t(after.size())) << "the face after it";
    const std::vector<uint32_t> titleArea = picture.Area(box.left, box.top, box.left + titleWidth, box.bottom);
    if (wholeTitle.empty()) wholeTitle = titleArea;
    EXPECT_EQ(Differing(titleArea, wholeTitle) == 0, step.whole);
    if (step.whole) {
      // The value's first letter stands one space after the colon, where
      // a second space would leave the face bare.
      const int value = box.left + titleWidth;
      int ink = 0xFF;
      for (uint32_t pixel : picture.Area(value, box.top, value + SystemWidth(" "), box.bottom))
        ink = std::min(ink, Darkest(pixel));
      EXPECT_LT(ink, 0x80) << "the value after one space";
    }
    if (!step.whole) {
      // The ellipsis after "Brig" is drawn where the item has it.
      const int at = box.left + SystemWidth("Brig");
      int ink = 0xFF;
      for (uint32_t pixel : picture.Area(at, box.top, at + SystemWidth("\u2026"), box.bottom))
        ink = std::min(ink, Darkest(pixel));
      EXPECT_LT(ink, 0x80) << "the ellipsis";
    }
  }
  // Back at "Normal" the pop-up looks as it did at first.
  const geometry::Window first = Painted(folder, {"p1"});
  const geometry::Box& bounds = first.find("Cntl/103")->bounds;
  EXPECT_EQ(Differing(Picture(folder.path() + "/p1.png").Area(bounds.left, bounds.top, bounds.right, bounds.bottom),
                      Picture(folder.path() + "/p4.png").Area(bounds.left, bounds.top, bounds.right, bounds.bottom)),
            0u);

  // The dialog: the long rendering style cut to its pop-up, the short one
  // whole.
  std::vector<std::string> dialogUpTo;
  for (const auto& [picture, shown] : {std::pair<std::string, std::string>{"e1", "Relative Colorimetric,\u2026"},
                                       std::pair<std::string, std::string>{"e2", "Photographic"}}) {
    SCOPED_TRACE(picture);
    dialogUpTo.push_back(picture);
    const geometry::Window dialog = Painted(folder, dialogUpTo);
    EXPECT_EQ(AllFaults(dialog), "");
    EXPECT_EQ(DrawnText(dialog, "PGMA/202"), shown);
  }
}

// The script names each control by its whole title while it is shown cut:
// the pane's pop-up and check box, and in the dialog a pop-up by the title
// beside it and a check box. Each choice reaches the print settings.
TEST(HostColourLayout, ControlsShownCutAreNamedByTheirWholeTitles) {
  HostFolder folder(ClosedPort(), kBundle);
  const HostRun run = folder.Run(
      {"--display-list", "--ppd", kLongTitles, "--script",
       folder.Script("wait Settings…\ncheck Print black text and graphics in a rich black of the four inks\n"
                     "choose Brightness of the whole page, applied after the colour conversion of the document and "
                     "before the halftoning of each separation, so that light papers and dark papers both print "
                     "with the tones expected. | Darker\nsnapshot pane.png\nbutton Settings…\n"
                     "choose Source of the RGB colours in the document | None\n"
                     "check Match spot colours to the printer's named colour library\nsnapshot e1.png\n"
                     "button OK\nok\n")});
  ASSERT_EQ(run.status, 0) << run.out;
  for (const char* missing : {"no pop-up", "no check box", "has no item"})
    EXPECT_EQ(run.out.find(missing), std::string::npos) << run.out;
  for (const char* feature : {"*QWHPBlack True", "*QWBrightness Darker", "*QWRGBOverride NONE", "*QWSpotColors Off"})
    EXPECT_NE(run.out.find(feature), std::string::npos) << feature;
  // They were shown cut.
  const geometry::Window pane = Painted(folder, {"pane"});
  EXPECT_TRUE(EndsWith(DrawnText(pane, "Cntl/307"), "\u2026"));
  EXPECT_NE(DrawnText(pane, "Cntl/103").find("\u2026 Darker"), std::string::npos) << DrawnText(pane, "Cntl/103");
  const geometry::Window dialog = Painted(folder, {"e1"});
  for (const char* id : {"PGMA/101", "PGMA/207"})
    EXPECT_TRUE(EndsWith(DrawnText(dialog, id), "\u2026")) << id << ": " << DrawnText(dialog, id);
}

// Two check boxes on the pane, and the labels of two pop-ups in the
// dialog, whose whole titles differ only after where they are shown cut: a
// script naming the second of each acts on the second, and the first keeps
// its setting. A title with a typo after the cut names no control, and one
// that two check boxes share names neither: each is said, and the job has
// every setting as it was.
TEST(HostColourLayout, AScriptActsOnTheControlWhoseWholeTitleItNamesOrOnNone) {
  const std::string smooth = "Smooth the images and the gradients of the page with the finest screen of the printer, ";
  const std::string overprint = "Black overprint of the text and the graphics of the page, ";
  HostFolder folder(ClosedPort(), kBundle);
  const HostRun run = folder.Run(
      {"--display-list", "--ppd", kAlikeTitles, "--script",
       folder.Script("wait Settings…\ncheck " + smooth + "for diagrams\ncheck " + smooth + "for photograhps\n" +
                     "check Save toner\nsnapshot pane.png\nbutton Settings…\nchoose " + overprint +
                     "in the black separation only | Text Only\nchoose " + overprint + "in every separatoin | On\n" +
                     "snapshot e1.png\nbutton OK\nok\n")});
  ASSERT_EQ(run.status, 0) << run.out;
  for (const std::string& said :
       {"    no check box \"" + smooth + "for photograhps\"\n",
        std::string("    the title \"Save toner\" is ambiguous: 2 check boxes have it\n"),
        "    no pop-up \"" + overprint + "in every separatoin\"\n"})
    EXPECT_NE(run.out.find(said), std::string::npos) << said << run.out;
  EXPECT_EQ(run.out.find("has no item"), std::string::npos) << run.out;
  for (const char* feature : {"*QWSmoothA False", "*QWSmoothB True", "*QWSaverA False", "*QWSaverB False",
                              "*QWBlkOverprint Off", "*QWBlkOvpCtrl TextOnly"})
    EXPECT_NE(run.out.find("%%BeginFeature: " + std::string(feature) + "\\n"), std::string::npos) << feature;
  // Each pair was shown cut alike.
  const geometry::Window pane = Painted(folder, {"pane"});
  EXPECT_TRUE(EndsWith(DrawnText(pane, "Cntl/303"), "\u2026")) << DrawnText(pane, "Cntl/303");
  EXPECT_EQ(DrawnText(pane, "Cntl/303"), DrawnText(pane, "Cntl/304"));
  const geometry::Window dialog = Painted(folder, {"e1"});
  EXPECT_TRUE(EndsWith(DrawnText(dialog, "PGMA/110"), "\u2026")) << DrawnText(dialog, "PGMA/110");
  EXPECT_EQ(DrawnText(dialog, "PGMA/110"), DrawnText(dialog, "PGMA/112"));
}

// Both black-overprint options: the path runs through each that is on,
// in the display list and in the picture's pixels, and through neither
// when both are off.
TEST(HostColourLayout, TheOverprintPathRunsThroughTheOptionsThatAreOn) {
  HostFolder folder(ClosedPort(), kBundle);
  const HostRun run = folder.Run(
      {"--display-list", "--ppd", kLongTitles, "--script",
       folder.Script("wait Settings…\nbutton Settings…\nsnapshot e1.png\n"
                     "choose Black Overprint Control | Text Only\nsnapshot e2.png\n"
                     "choose Black Overprint | On\nsnapshot e3.png\n"
                     "choose Black Overprint Control | Off\nchoose Black Overprint | Off\nsnapshot e4.png\n"
                     "button OK\nok\n")});
  ASSERT_EQ(run.status, 0) << run.out;
  const std::vector<std::string> pictures = {"e1", "e2", "e3", "e4"};
  EXPECT_EQ(FaultsUpToEach(folder, pictures), "");
  const uint32_t kInk = geometry::Diagram{}.ink, kWhite = 0xFFFFFF;
  const struct {
    const char* picture;
    bool overprint, control;
  } cases[] = {{"e1", false, false}, {"e2", false, true}, {"e3", true, true}, {"e4", false, false}};
  std::vector<std::string> upTo;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture);
    upTo.push_back(c.picture);
    const geometry::Window w = Painted(folder, upTo);
    const std::set<std::string> reached = geometry::PathReaches(w);
    EXPECT_EQ(reached.count("PGMA/210"), c.overprint ? 1u : 0u);
    EXPECT_EQ(reached.count("PGMA/212"), c.control ? 1u : 0u);
    // The head of the arrow into each option, 2 pixels before it on its
    // middle row: the path's ink when the option is on, else white.
    const std::string png = folder.path() + "/" + c.picture + ".png";
    for (const auto& [id, on] : {std::pair{"PGMA/210", c.overprint}, std::pair{"PGMA/212", c.control}}) {
      const geometry::Control* option = w.find(id);
      ASSERT_NE(option, nullptr) << id;
      const int middle = (option->bounds.top + option->bounds.bottom) / 2;
      EXPECT_EQ(PixelAt(png, option->bounds.left - 2, middle), on ? kInk : kWhite) << id;
    }
  }
}

}  // namespace
