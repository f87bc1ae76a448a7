/*
 * Builds the PPD inputs that the benchmarks and the digest tool read, and generates synthetic PPD
 * text. Make scans the plain corpus folder once, writes a copy of every file with a VEKFlags line
 * added before each *OpenUI line into the build's bench/ppd folder, and picks the largest file,
 * the one with the most *OpenUI lines and the one nearest 10240 bytes. A stamp file records those
 * three picks so that later runs skip the rewrite, and Inputs caches the result for the process.
 * The generators join a fixed header with repeated blocks, either in fixed models or through
 * ShapePPD's expansion of a shape's unit text, and WriteTemporary puts any text into one
 * per-process temporary folder.
 */
#include "ppd_inputs.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

#include "../../tests/support/temp_directory.h"
#include "ppd/TextTable.h"

namespace vekbench {

namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes. A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// True only if the stream is still good after the flush, so a failed open or a failed write both
// return false.
bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return bool(out.flush());
}

// The main keyword of an *OpenUI line: what follows "*OpenUI" up to a slash
// or a colon, without surrounding white space.
std::string_view OpenUIKeyword(std::string_view line) {
  // The caller has already checked that the line starts with "*OpenUI". For example, " *Key/Key:
  // PickOne" is cut at the slash to " *Key" and trimmed to "*Key", star included.
  line.remove_prefix(std::string_view("*OpenUI").size());
  // Whichever of slash or colon comes first ends the keyword. If neither is present, both finds
  // give npos and substr keeps the rest of the line.
  line = line.substr(0, std::min(line.find('/'), line.find(':')));
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!line.empty() && blank(line.front())) line.remove_prefix(1);
  while (!line.empty() && blank(line.back())) line.remove_suffix(1);
  return line;
}

size_t CountOpenUI(const std::string& text) {
  size_t count = 0;
  // A match counts only at the file's start or right after CR or LF. Stepping by 7 moves past the
  // matched text.
  for (size_t at = 0; (at = text.find("*OpenUI", at)) != std::string::npos; at += 7) {
    if (at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r') ++count;
  }
  return count;
}

// Returns empty inputs when the plain corpus folder is missing or holds no regular, non-hidden
// files. The error_code keeps the directory iterator from throwing.
PPDInputs Make() {
  PPDInputs inputs;
  std::error_code error;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(PlainCorpusFolder(), error)) {
    std::string name = entry.path().filename();
    if (entry.is_regular_file() && name[0] != '.') names.push_back(name);
  }
  // Sorting fixes the corpus order. Because the comparisons below are strict, a tie goes to the
  // name that sorts first.
  std::sort(names.begin(), names.end());
  if (names.empty()) return inputs;
  const std::string folder = std::string(VEK_BINARY_DIR) + "/bench/ppd";
  const std::string stamp = folder + "/.complete";
  std::string largest, mostOptions, tenKB;
  // The stamp holds three whitespace-separated names. When all three read, the flagged copies
  // already on disk are used as they are.
  if (std::ifstream in(stamp); in >> largest >> mostOptions >> tenKB) {
    // Made by an earlier run.
  } else {
    fs::create_directories(folder, error);
    size_t largestSize = 0, most = 0, nearest = SIZE_MAX;
    for (const std::string& name : names) {
      std::string text = ReadFile(PlainCorpusFolder() + "/" + name);
      // A failed write returns before the stamp is written, so the next run makes the copies
      // again.
      if (!WriteFile(folder + "/" + name, AddMakerFlags(text))) return PPDInputs();
      size_t options = CountOpenUI(text);
      // Absolute distance from 10240 bytes. For example, 9000 bytes is 1240 away and 11000 bytes
      // is 760 away, so the 11000-byte file wins.
      size_t distance = text.size() > 10240 ? text.size() - 10240 : 10240 - text.size();
      if (text.size() > largestSize) largestSize = text.size(), largest = name;
      if (options > most) most = options, mostOptions = name;
      if (distance < nearest) nearest = distance, tenKB = name;
    }
    // The stamp is written last, only after every copy has been written.
    std::ofstream(stamp) << largest << "\n" << mostOptions << "\n" << tenKB << "\n";
  }
  // The corpus always lists the flagged copies, one for each plain name, in sorted order.
  for (const std::string& name : names) inputs.corpus.push_back(folder + "/" + name);
  inputs.largest = folder + "/" + largest;
  inputs.mostOptions = folder + "/" + mostOptions;
  inputs.tenKB = folder + "/" + tenKB;
  return inputs;
}

// Constants, not strings made at start-up: the figures list the shapes
// (PPDShapes) while the program starts, in whatever order its files' data is
// made.
constexpr char kHeader[] =
    "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*LanguageVersion: English\n"
    "*LanguageEncoding: ISOLatin1\n*PCFileName: \"BENCH.PPD\"\n*ModelName: \"Bench\"\n";

// A property page "QWPPOptions" with its scroll pane "QWCSOptions".
constexpr char kOptionsPage[] =
    "*%VEKPropPage QWPPOptions/Options: True\n*%VEKGroupName QWCSOptions/Options: True\n"
    "*%VEKParent QWCSOptions/QWPPOptions: True|Scrollpane\n";

// A pop-up block of the given keyword with items values, each with its
// PostScript.
void AddPopup(std::ostringstream& out, const std::string& keyword, int items) {
  // Items are V0 to items-1, with V0 as the default. For example, AddPopup(out, "QWOption3", 2)
  // writes the OpenUI line, "*DefaultQWOption3: V0", the items V0 and V1 with "<< /QWOption3 0 >>
  // setpagedevice" and "<< /QWOption3 1 >> setpagedevice", and "*CloseUI: *QWOption3".
  out << "*OpenUI *" << keyword << "/" << keyword << " Setting: PickOne\n*Default" << keyword << ": V0\n";
  for (int i = 0; i < items; ++i) {
    out << "*" << keyword << " V" << i << "/Setting " << i << ": \"<< /" << keyword << " " << i
        << " >> setpagedevice\"\n";
  }
  out << "*CloseUI: *" << keyword << "\n";
}

}  // namespace

std::string PlainCorpusFolder() { return std::string(VEK_BINARY_DIR) + "/ppd-corpus"; }

// Make runs once, on the first call. Every later call gets the same result, even when it is empty.
const PPDInputs& Inputs() {
  static const PPDInputs inputs = Make();
  return inputs;
}

// Copies the text unchanged, except that a "*%VEKFlags <keyword>" line is inserted before each
// line starting with "*OpenUI". CRLF, a lone CR and LF each end a line, and a last line without an
// ending is kept. The inserted line always ends in LF.
std::string AddMakerFlags(const std::string& text) {
  std::string out;
  // Reserving one sixteenth extra is only a size guess for the inserted lines.
  out.reserve(text.size() + text.size() / 16);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    else if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') end += 2;
    else ++end;
    std::string_view line(text.data() + at, end - at);
    if (line.substr(0, 7) == "*OpenUI") {
      out += "*%VEKFlags ";
      out += OpenUIKeyword(line);
      out += "\n";
    }
    out += line;
    at = end;
  }
  return out;
}

// n pop-ups of two items each, with a Show flag but no page or group.
std::string OptionsPPD(int n) {
  std::ostringstream out;
  out << kHeader;
  for (int k = 0; k < n; ++k) {
    std::string keyword = "QWOption" + std::to_string(k);
    out << "*%VEKFlags *" << keyword << " Show\n";
    AddPopup(out, keyword, 2);
  }
  return out.str();
}

// Puts each of n options in its own roll-down under the QWCSOptions scroll pane.
std::string GroupsPPD(int n) {
  std::ostringstream out;
  out << kHeader << kOptionsPage;
  for (int k = 0; k < n; ++k) {
    std::string keyword = "QWOption" + std::to_string(k);
    out << "*%VEKGroupName QWGroup" << k << "/Group " << k << ": True\n";
    out << "*%VEKParent QWGroup" << k << "/QWCSOptions: True|Rolldown\n";
    out << "*%VEKFlags *" << keyword << " Show\n*%VEKGroup *" << keyword << " QWGroup" << k << "/Group\n";
    AddPopup(out, keyword, 2);
  }
  return out.str();
}

// n roll-downs under the options scroll pane, with no options in any of them.
std::string ParentsPPD(int n) {
  std::ostringstream out;
  out << kHeader << kOptionsPage;
  for (int k = 0; k < n; ++k) {
    out << "*%VEKGroupName QWRollDown" << k << "/Roll-down " << k << ": True\n";
    out << "*%VEKParent QWRollDown" << k << "/QWCSOptions: True|Rolldown\n";
  }
  return out.str();
}

// n UIConstraints lines between keys and options that no *OpenUI declares.
std::string ConstraintsPPD(int n) {
  std::ostringstream out;
  out << kHeader;
  for (int k = 0; k < n; ++k) {
    out << "*UIConstraints: *KeyA" << k << " OptionA" << k << " *KeyB" << k << " OptionB" << k << "\n";
  }
  return out.str();
}

// n lines that each hold a single NUL byte. The explicit length of 2 is needed because the
// literal's NUL would otherwise end it as a C string.
std::string NulLinesPPD(int n) {
  std::string out = kHeader;
  out.reserve(out.size() + size_t(n) * 2);
  for (int k = 0; k < n; ++k) out.append("\0\n", 2);
  return out;
}

// Option c goes to roll-down c % 10, so each of the 10 roll-downs holds 20 pop-ups. That makes
// 4000 items in total.
std::string PopupModelPPD() {
  std::ostringstream out;
  out << kHeader << kOptionsPage;
  for (int r = 0; r < 10; ++r) {
    out << "*%VEKGroupName QWRD" << r << "/Group " << r << ": True\n";
    out << "*%VEKParent QWRD" << r << "/QWCSOptions: True|Rolldown\n";
  }
  for (int c = 0; c < 200; ++c) {
    std::string keyword = "QWOption" + std::to_string(c);
    out << "*%VEKFlags *" << keyword << " Show\n*%VEKGroup *" << keyword << " QWRD" << c % 10 << "/Group\n";
    AddPopup(out, keyword, 20);
  }
  return out.str();
}

namespace {

// An unclosed pop-up block of keyword Key.
constexpr char kPopupHead[] = "*%VEKFlags *Key\n*OpenUI *Key/Key: PickOne\n*DefaultKey: Option0\n";

// n group names whose hashes, had the hash no seed, would share their low
// bits in the file's table of group names (at most half full, and a power of
// two of at least 32 slots): they would fill a quarter of its slots in one
// run.
std::string ChosenGroupNames(int n) {
  // The smallest power of two that is at least 32 and at least 2n. For example, n = 40 gives 80
  // and so 128 slots, and only names whose masked hash is below 32 are kept.
  size_t slots = 32;
  while (slots < size_t(n) * 2) slots *= 2;
  std::string out = kHeader;
  unsigned long candidate = 0;
  // candidate goes up on every pass, and i goes up only when a name is accepted, so the loop ends
  // once n names have been written.
  for (int i = 0; i < n; ++candidate) {
    const std::string name = "Group" + std::to_string(candidate);
    if ((ppdtext::Hash(name, 0) & (slots - 1)) >= slots / 4) continue;
    out += "*%VEKGroupName " + name + "/Group: True\n";
    ++i;
  }
  return out;
}

}  // namespace

// Each entry gives a name, then the text before the repeats, the unit repeated with {i}, the text
// in the middle and the text after; alternatively, a function that makes the whole file. The list
// is built once, on the first call.
const std::vector<PPDShape>& PPDShapes() {
  static const std::vector<PPDShape> shapes = {
      {"unclosed_openui", "", "*OpenUI *Key{i}/Key {i}: PickOne\n"},
      {"unclosed_opengroup", "", "*OpenGroup: Group{i}/Group {i}\n"},
      {"unclosed_opensubgroup", "", "*OpenSubGroup: Sub{i}/Sub {i}\n"},
      {"unclosed_jclopenui", "", "*JCLOpenUI *JCLKey{i}/Key {i}: PickOne\n"},
      // The first block takes every line after it, to the end of the file.
      {"unclosed_controls", "", "*%VEKFlags *Key{i}\n*OpenUI *Key{i}/Key {i}: Boolean\n"},
      {"control_lines_without_openui", "", "*%VEKFlags *Key{i} Show\n*Other{i}: x\n"},
      {"main_keywords", "", "*Key{i} Option/Option: \"code\"\n"},
      {"option_keywords", kPopupHead, "*Key Option{i}/Option {i}: \"code {i}\"\n", "", "*CloseUI: *Key\n"},
      {"duplicate_options", kPopupHead, "*Key Option/Option: \"code\"\n", "", "*CloseUI: *Key\n"},
      // Inside a pop-up block and after it.
      {"defaults_without_option", "*%VEKFlags *Key\n*OpenUI *Key/Key: PickOne\n", "*DefaultKey{i}:\n",
       "*CloseUI: *Key\n"},
      {"unknown_constraints", "",
       "*UIConstraints: *Key{i} Option{i} *Other{i} Choice{i}\n*NonUIConstraints: *Key{i} Option{i} *Other{i}\n"
       "*%VEKUIRequires: *Key{i} *Other{i} Choice{i}\n"},
      {"order_dependencies", "", "*OrderDependency: {i} AnySetup *Key{i}\n"},
      {"end_lines", "", "*End\n"},
      // A header value and a PostScript value of n / 2 lines each: both are
      // cut at their limits, and the rest is read as lines.
      {"long_quoted_values", "*ModelName: \"\n", "line {i} of the value\n",
       "\"\n" + std::string(kPopupHead) + "*Key Option/Option: \"\n", "\"\n*CloseUI: *Key\n"},
      {"symbols_and_custom_options", "",
       "*Key{i} Option: ^Symbol{i}\n*Symbol{i}: \"code\"\n*CustomKey{i} True: \"code\"\n"
       "*ParamCustomKey{i} Width/Width: 1 points 0 100\n"},
      {"property_pages", "", "*%VEKPropPage Page{i}/Page {i}: True\n"},
      {"repeated_property_pages", "", "*%VEKPropPage Page/Page: True\n"},
      // Each parent line makes one more roll-down of the keyword, which the
      // next group-name line looks up.
      {"repeated_parents", std::string(kOptionsPage) + "*%VEKGroupName Group/Group: True\n",
       "*%VEKParent Group/QWCSOptions: True|Rolldown\n*%VEKGroupName Group/Group: True\n"},
      {"job_notes_of_one_keyword", "", "*%VEKJobNote *QWNotes/Notes: 40|Alpha\n*%VEKFlags *QWNotes\n"},
      {"shortcuts_to_hidden_options", "", "*%VEKSpecialOption *QWHidden: value {i}\n*%QWShortcut *QWHidden\n"},
      {"special_options", "", "*%VEKSpecialOption *QWOption{i}: value\n"},
      {"faulty_lines", "", std::string("*Key\0\n", 6) + "*Key " + std::string(300, 'x') + "\n"},
      {"chosen_group_names", "", "", "", "", ChosenGroupNames},
  };
  return shapes;
}

// A shape with a make function returns that function's text alone, without the header. Otherwise
// the result is the header, then before, then n copies of unit with each {i} replaced by the
// copy's index, with middle inserted just before copy n/2, and finally after.
std::string ShapePPD(const PPDShape& shape, int n) {
  if (shape.make) return shape.make(n);
  std::string out = std::string(kHeader) + shape.before;
  // Eight extra bytes per copy leave room for the digits of its index.
  out.reserve(out.size() + size_t(n) * (shape.unit.size() + 8) + shape.middle.size() + shape.after.size());
  for (int i = 0; i < n; ++i) {
    // With n = 1 the middle comes before the only copy. With n = 0 it is never added.
    if (i == n / 2) out += shape.middle;
    const std::string number = std::to_string(i);
    // Stepping to mark + 3 skips the three characters of "{i}". The loop ends by the break once no
    // marker is left, or at once for an empty unit.
    for (size_t at = 0, mark; at < shape.unit.size(); at = mark + 3) {
      mark = shape.unit.find("{i}", at);
      out.append(shape.unit, at, mark == std::string::npos ? std::string::npos : mark - at);
      if (mark == std::string::npos) break;
      out += number;
    }
  }
  return out + shape.after;
}

std::string WriteTemporary(const std::string& name, const std::string& text) {
  // One folder serves the whole process, so every call puts its file there, and a repeated name
  // overwrites the earlier file.
  static TempDirectory dir("vek-bench");
  std::string path = dir.path() + "/" + name;
  // Aborts if the folder could not be made or the write failed, so this returns only after a
  // successful write.
  if (dir.path().empty() || !WriteFile(path, text)) std::abort();
  return path;
}

}  // namespace vekbench
