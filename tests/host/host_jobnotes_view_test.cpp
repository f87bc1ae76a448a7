// The job-notes pane as the user sees it through the pdehost command: its
// fields in the pictures and their texts after scrolling and Tab, the text
// colour of the fields that are not being typed into, a field of one
// character's room taking an emoji, the result line of a run whose
// print-settings ticket file cannot be written, and the errors of a PPD of
// many faulty lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/closed_port.h"
#include "host_folder.h"
#include "host_picture.h"

namespace {

const std::string kJobNotes = std::string(VEK_BINARY_DIR) + "/bundles/TorvoJobNotes.plugin";
const std::string kLongList = std::string(VEK_FIXTURES) + "/host/longlist.ppd";

// The value of `name=` in a line of the host's window text ("" when none).
std::string Field(const std::string& line, const std::string& name) {
  const size_t at = line.find(" " + name + "=");
  if (at == std::string::npos) return "";
  const size_t start = at + name.size() + 2;
  return line.substr(start, line.find(' ', start) - start);
}

// A rectangle as the text writes it: left,top,right,bottom.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

Rect RectOf(const std::string& text) {
  Rect r;
  std::sscanf(text.c_str(), "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom);
  return r;
}

bool Same(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

bool Within(const Rect& inner, const Rect& outer) {
  return inner.top >= outer.top && inner.left >= outer.left && inner.bottom <= outer.bottom &&
         inner.right <= outer.right;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// What the host's text beside a picture says of the edit fields: where the
// shown ones stand, and the frames fields drew since the previous picture
// that no later erase covered.
struct FieldView {
  Rect list{};
  std::vector<Rect> shown;
  std::vector<Rect> framesLeft;
};

FieldView ViewOfFields(const std::string& text) {
  FieldView view;
  bool drawn = false;
  Rect drawing{};  // the control being drawn
  for (const std::string& line : Lines(text)) {
    if (line == "drawn since the last snapshot:") {
      drawn = true;
    } else if (!drawn) {
      if (line.rfind("control kind=datb ", 0) == 0) view.list = RectOf(Field(line, "bounds"));
      if (line.rfind("control kind=etxt ", 0) == 0 && Field(line, "visible") == "1")
        view.shown.push_back(RectOf(Field(line, "bounds")));
    } else if (line.rfind("draw ", 0) == 0) {
      drawing = RectOf(Field(line, "bounds"));
    } else if (line.rfind("frame ", 0) == 0) {
      // A control inside the list framing its own bounds: an edit field.
      const Rect frame = RectOf(Field(line, "rect"));
      if (Same(frame, drawing) && Within(frame, view.list) && !Same(frame, view.list))
        view.framesLeft.push_back(frame);
    } else if (line.rfind("erase ", 0) == 0) {
      const Rect erased = RectOf(Field(line, "rect"));
      std::erase_if(view.framesLeft, [&](const Rect& frame) { return Within(frame, erased); });
    }
  }
  return view;
}

// The longest run of pixels of the colour (#rrggbb) along a row of the
// picture between two columns; -1 when the picture cannot be read.
int LongestRun(const std::string& png, int top, int bottom, int left, int right, uint32_t rgb) {
  const Picture picture(png);
  if (picture.Empty()) return -1;
  int longest = 0;
  for (int v = top; v < bottom && picture.Contains(left, v); ++v) {
    int run = 0;
    for (int h = left; h < right && picture.Contains(h, v); ++h) {
      run = picture.At(h, v) == rgb ? run + 1 : 0;
      if (run > longest) longest = run;
    }
  }
  return longest;
}

// Rows shown for the first time, by the scroll bar or by Tab, show their
// fields over the field column only: in the picture and in its text (the
// repaint since the previous picture), no frame is left beside a note's
// title or anywhere a field no longer is.
TEST(HostJobNotesView, NewRowsShowTheirFieldsOnlyWhereTheyBelong) {
  const struct {
    const char* how;
    const char* actions;
  } cases[] = {
      {"the scroll bar", "scroll down\n"},
      {"Tab", "field Fifth\nkey tab\nkey tab\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    HostFolder folder(ClosedPort(), kJobNotes);
    const std::string script = folder.Script(std::string("snapshot before.png\n") + c.actions +
                                             "snapshot shown.png\ncancel\n");
    const HostRun run = folder.Run({"--ppd", kLongList, "--script", script, "--display-list"});
    ASSERT_EQ(run.status, 0) << run.out;
    ASSERT_NE(run.out.find("    saved shown.png\n"), std::string::npos) << run.out;
    const std::string text = ReadFile(folder.path() + "/shown.txt");
    ASSERT_NE(text.find("text=\"Cost Centre\""), std::string::npos) << "the last row was drawn:\n" << text;

    const FieldView view = ViewOfFields(text);
    ASSERT_EQ(view.shown.size(), 5u) << text;
    for (const Rect& frame : view.framesLeft) {
      bool atAField = false;
      for (const Rect& field : view.shown) atAField |= Same(frame, field);
      EXPECT_TRUE(atAField) << "a frame left at " << frame.left << "," << frame.top << "," << frame.right << ","
                            << frame.bottom << "\n"
                            << text;
    }
    // No frame's edge (a run of the grey frames are drawn in) in the title
    // column of the picture.
    EXPECT_LT(LongestRun(folder.path() + "/shown.png", 21, 218, 1, view.shown[0].left - 1, 0x808080), 10);
  }
}

// A filled field that is not being typed into shows its text black, not
// grey as a disabled field would.
TEST(HostJobNotesView, FieldsNotTypedIntoDrawTheirTextBlack) {
  HostFolder folder(ClosedPort(), kJobNotes);
  const std::string script =
      folder.Script("field User Name\ntype Ada\nfield Instructions\ntype Noon\nsnapshot filled.png\ncancel\n");
  const HostRun run = folder.Run({"--script", script, "--display-list"});
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string text = ReadFile(folder.path() + "/filled.txt");
  std::string ada;
  for (const std::string& line : Lines(text))
    if (line.rfind("text ", 0) == 0 && line.find(" text=\"Ada\"") != std::string::npos) ada = line;
  ASSERT_FALSE(ada.empty()) << text;
  EXPECT_EQ(Field(ada, "color"), "#000000") << ada;
  // Drawn last as the field stopped being the current one.
  bool inactive = false;
  for (const std::string& line : Lines(text))
    inactive |= line.rfind("control kind=etxt ", 0) == 0 && line.find(" text=\"Ada\"") != std::string::npos &&
                Field(line, "active") == "0" && Field(line, "enabled") == "1";
  EXPECT_TRUE(inactive) << text;
}

// A note of at most 80 characters holding 79 takes an emoji (one
// character, two UTF-16 units); then it is full and says so; the job gets
// the whole text, the emoji as the "?" that stands for it in the PPD's
// Latin 1.
TEST(HostJobNotesView, AFieldCountsCharactersNotUnits) {
  HostFolder folder(ClosedPort(), kJobNotes);
  const std::string text79(79, 'a');
  const std::string emoji = "\xF0\x9F\x98\x80";
  const std::string script =
      folder.Script("field Instructions\ntype " + text79 + "\ntype " + emoji + "\ntype x\nok\n");
  const HostRun run = folder.Run({"--script", script});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("  type " + emoji + "\n"
                         "  type x\n"
                         "    1 beep\n"
                         "    message: Instructions takes at most 80 characters.\n"
                         "  ok\n"
                         "    the dialog closes\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("%%VEKCustom3: " + text79 + "?\\n"), std::string::npos) << run.out;
}

// A print-settings ticket file that cannot be written fails the run, and
// the result line, after everything the run wrote, says what failed.
TEST(HostJobNotesView, TheResultLineFollowsTheTicketFile) {
  HostFolder folder(ClosedPort(), kJobNotes);
  const std::string ticket = folder.path() + "/missing/settings.plist";
  const HostRun run = folder.Run({"--script", folder.Script("ok\n"), "--settings", ticket});
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_EQ(run.out.find("result: ok"), std::string::npos) << run.out;
  const std::string result = "result: FAILED (the print settings were not saved: cannot write " + ticket;
  const size_t at = run.out.rfind("\nresult: ");
  ASSERT_NE(at, std::string::npos) << run.out;
  EXPECT_EQ(run.out.compare(at + 1, result.size(), result), 0) << run.out;
  EXPECT_EQ(run.out.back(), '\n');
  EXPECT_EQ(run.out.find('\n', at + 1), run.out.size() - 1) << "the last line: " << run.out;
  EXPECT_LT(run.out.find("print settings: 2 items\n"), at) << run.out;
  EXPECT_NE(ReadFile(folder.path() + "/stderr.txt").find("pdehost: cannot write " + ticket), std::string::npos);
}

// A PPD of a thousand faulty lines that the pane does not serve: the host
// lists the first errors the parse kept and says how many more there were.
TEST(HostJobNotesView, APPDOfFaultyLinesListsItsFirstErrors) {
  HostFolder folder(ClosedPort(), kJobNotes);
  std::string ppd = "*PPD-Adobe: \"4.3\"\n*PCFileName: \"UNLISTED.PPD\"\n";
  for (int i = 0; i < 1000; ++i) ppd.append("\0\n", 2);
  const std::string path = folder.path() + "/faulty.ppd";
  std::ofstream(path, std::ios::binary) << ppd;
  const HostRun run = folder.Run({"--ppd", path});
  EXPECT_EQ(run.status, 1) << run.out;
  size_t listed = 0;
  for (const std::string& line : Lines(run.out))
    listed += line == "    PPD error 38: A line holds a NUL byte and was skipped.";
  EXPECT_EQ(listed, 100u) << run.out;
  // The rest of the thousand, and the model's three findings of emptiness.
  EXPECT_NE(run.out.find("\n    and 903 more PPD errors, not listed\nTerminate: 0\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("result: the pane does not apply\n"), std::string::npos) << run.out;
}

}  // namespace
