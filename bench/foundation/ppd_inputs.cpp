#include "ppd_inputs.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

#include "../../tests/support/temp_directory.h"

namespace vekbench {

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return bool(out.flush());
}

// The main keyword of an *OpenUI line: what follows "*OpenUI" up to a slash
// or a colon, without surrounding white space.
std::string_view OpenUIKeyword(std::string_view line) {
  line.remove_prefix(std::string_view("*OpenUI").size());
  line = line.substr(0, std::min(line.find('/'), line.find(':')));
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!line.empty() && blank(line.front())) line.remove_prefix(1);
  while (!line.empty() && blank(line.back())) line.remove_suffix(1);
  return line;
}

size_t CountOpenUI(const std::string& text) {
  size_t count = 0;
  for (size_t at = 0; (at = text.find("*OpenUI", at)) != std::string::npos; at += 7) {
    if (at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r') ++count;
  }
  return count;
}

PPDInputs Make() {
  PPDInputs inputs;
  std::error_code error;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(PlainCorpusFolder(), error)) {
    std::string name = entry.path().filename();
    if (entry.is_regular_file() && name[0] != '.') names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  if (names.empty()) return inputs;
  const std::string folder = std::string(VEK_BINARY_DIR) + "/bench/ppd";
  const std::string stamp = folder + "/.complete";
  std::string largest, mostOptions, tenKB;
  if (std::ifstream in(stamp); in >> largest >> mostOptions >> tenKB) {
    // Made by an earlier run.
  } else {
    fs::create_directories(folder, error);
    size_t largestSize = 0, most = 0, nearest = SIZE_MAX;
    for (const std::string& name : names) {
      std::string text = ReadFile(PlainCorpusFolder() + "/" + name);
      if (!WriteFile(folder + "/" + name, AddMakerFlags(text))) return PPDInputs();
      size_t options = CountOpenUI(text);
      size_t distance = text.size() > 10240 ? text.size() - 10240 : 10240 - text.size();
      if (text.size() > largestSize) largestSize = text.size(), largest = name;
      if (options > most) most = options, mostOptions = name;
      if (distance < nearest) nearest = distance, tenKB = name;
    }
    std::ofstream(stamp) << largest << "\n" << mostOptions << "\n" << tenKB << "\n";
  }
  for (const std::string& name : names) inputs.corpus.push_back(folder + "/" + name);
  inputs.largest = folder + "/" + largest;
  inputs.mostOptions = folder + "/" + mostOptions;
  inputs.tenKB = folder + "/" + tenKB;
  return inputs;
}

const std::string kHeader =
    "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*LanguageVersion: English\n"
    "*LanguageEncoding: ISOLatin1\n*PCFileName: \"BENCH.PPD\"\n*ModelName: \"Bench\"\n";

// A property page "QWPPOptions" with its scroll pane "QWCSOptions".
const std::string kOptionsPage =
    "*%VEKPropPage QWPPOptions/Options: True\n*%VEKGroupName QWCSOptions/Options: True\n"
    "*%VEKParent QWCSOptions/QWPPOptions: True|Scrollpane\n";

// A pop-up block of the given keyword with items values, each with its
// PostScript.
void AddPopup(std::ostringstream& out, const std::string& keyword, int items) {
  out << "*OpenUI *" << keyword << "/" << keyword << " Setting: PickOne\n*Default" << keyword << ": V0\n";
  for (int i = 0; i < items; ++i) {
    out << "*" << keyword << " V" << i << "/Setting " << i << ": \"<< /" << keyword << " " << i
        << " >> setpagedevice\"\n";
  }
  out << "*CloseUI: *" << keyword << "\n";
}

}  // namespace

std::string PlainCorpusFolder() { return std::string(VEK_BINARY_DIR) + "/ppd-corpus"; }

const PPDInputs& Inputs() {
  static const PPDInputs inputs = Make();
  return inputs;
}

std::string AddMakerFlags(const std::string& text) {
  std::string out;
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

std::string ParentsPPD(int n) {
  std::ostringstream out;
  out << kHeader << kOptionsPage;
  for (int k = 0; k < n; ++k) {
    out << "*%VEKGroupName QWRollDown" << k << "/Roll-down " << k << ": True\n";
    out << "*%VEKParent QWRollDown" << k << "/QWCSOptions: True|Rolldown\n";
  }
  return out.str();
}

std::string ConstraintsPPD(int n) {
  std::ostringstream out;
  out << kHeader;
  for (int k = 0; k < n; ++k) {
    out << "*UIConstraints: *KeyA" << k << " OptionA" << k << " *KeyB" << k << " OptionB" << k << "\n";
  }
  return out.str();
}

std::string NulLinesPPD(int n) {
  std::string out = kHeader;
  out.reserve(out.size() + size_t(n) * 2);
  for (int k = 0; k < n; ++k) out.append("\0\n", 2);
  return out;
}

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

std::string WriteTemporary(const std::string& name, const std::string& text) {
  static TempDirectory dir("vek-bench");
  std::string path = dir.path() + "/" + name;
  if (dir.path().empty() || !WriteFile(path, text)) std::abort();
  return path;
}

}  // namespace vekbench
