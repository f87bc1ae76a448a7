// Every PPD of Debian's hp-ppd and openprinting-ppds packages, gathered by
// scripts/ppd-corpus at build time, parses without fault: a PPD without the
// maker's keywords gives a model whose only findings are its emptiness (and
// lines the parser skips), a header other than 4.3 the fatal header error.
// The files are split into shards, one CTest test each, so they run in
// parallel.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "ppd_parser_util.h"

namespace {

using namespace ppdparse;

constexpr int kShards = 8;

const std::vector<std::string>& CorpusFiles() {
  static const std::vector<std::string> files = [] {
    std::vector<std::string> out;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(VEK_BINARY_DIR) + "/ppd-corpus", error)) {
      if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') out.push_back(entry.path());
    }
    std::sort(out.begin(), out.end());
    return out;
  }();
  return files;
}

bool HasVersion43Header(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string first;
  std::getline(in, first);
  static const std::regex header("^\\*PPD-Adobe:[ \\t]*\"4\\.3\"");
  return std::regex_search(first, header);
}

// A standard InstallableOptions group becomes a roll-down: the model then has
// a group.
bool HasInstallableOptions(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("*OpenGroup: InstallableOptions", 0) == 0) return true;
  }
  return false;
}

class PPDCorpus : public testing::TestWithParam<int> {};

TEST_P(PPDCorpus, EveryFileParses) {
  const std::vector<std::string>& files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus: install hp-ppd and openprinting-ppds (scripts/bootstrap)";
  int parsed = 0;
  for (size_t i = size_t(GetParam()); i < files.size(); i += kShards) {
    const std::string& path = files[i];
    SCOPED_TRACE(path);
    Document doc = Open(path, kKeepAll);
    std::vector<std::string> errors = Errors(*doc);
    if (HasVersion43Header(path)) {
      EXPECT_TRUE(doc->IsValidPPD());
      std::vector<std::string> emptiness = {"25", "26", "27"};
      if (HasInstallableOptions(path)) emptiness.erase(emptiness.begin() + 1);
      size_t others = errors.size() >= emptiness.size() ? errors.size() - emptiness.size() : 0;
      EXPECT_EQ(std::vector<std::string>(errors.begin() + long(others), errors.end()), emptiness);
      for (size_t e = 0; e < others; ++e) {
        // Standard lines longer than a PPD line may be, and constraint
        // lines that name one keyword only.
        EXPECT_TRUE(errors[e].rfind("37", 0) == 0 || errors[e] == "36") << errors[e];
      }
    } else {
      EXPECT_FALSE(doc->IsValidPPD());
      EXPECT_EQ(errors.empty() ? "" : errors.front(), "28 fatal");
    }
    ++parsed;
  }
  RecordProperty("parsed", parsed);
}

INSTANTIATE_TEST_SUITE_P(Shards, PPDCorpus, testing::Range(0, kShards));

}  // namespace
