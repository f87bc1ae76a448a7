// The PPDs the foundation's benchmarks read.
//
// Real ones: the PPDs of Debian's hp-ppd and openprinting-ppds packages, as
// scripts/ppd-corpus gathers them into the build folder, each with a
// *%VEKFlags line for its main keyword before every *OpenUI line, so that the
// maker's parser reads every option block as a control (the maker's flags
// added). They are written once into <build>/bench/ppd/ and kept there.
//
// Synthetic ones: PPDs of n options, groups or group-name/parent pairs, of n
// constraint lines, of the 200 pop-ups of 20 items the option model
// benchmarks use, and of n repetitions of one shape of (mostly malformed)
// lines.
#pragma once

#include <string>
#include <vector>

namespace vekbench {

struct PPDInputs {
  std::vector<std::string> corpus;  // every PPD with the maker's flags, by name
  std::string largest;              // the largest
  std::string mostOptions;          // the one with the most *OpenUI blocks (85)
  std::string tenKB;                // the one whose size is nearest 10 KB
  bool empty() const { return corpus.empty(); }
};

// Empty when the corpus has not been gathered (or the packages are missing).
const PPDInputs& Inputs();

// The folder of the gathered corpus, without the maker's flags.
std::string PlainCorpusFolder();

// text with a "*%VEKFlags <keyword>" line before every line that begins
// "*OpenUI", its keyword being the main keyword of that line.
std::string AddMakerFlags(const std::string& text);

// Synthetic PPDs; n counts options, groups, pairs or lines.
// n pop-ups of two items each, kept as parentless controls.
std::string OptionsPPD(int n);
// n roll-downs of one scroll pane, each holding one pop-up of two items.
std::string GroupsPPD(int n);
// n group-name/parent pairs: roll-downs of one scroll pane of one page.
std::string ParentsPPD(int n);
// n distinct constraint lines, each naming four texts of its own.
std::string ConstraintsPPD(int n);
// n lines of one NUL byte each: a fault for every line.
std::string NulLinesPPD(int n);
// 200 pop-ups of 20 items each in 10 roll-downs of one scroll pane.
std::string PopupModelPPD();

// PPDs of n repetitions of one shape of lines, many of them malformed, for
// the figures of how a parse grows with its file. The text is the header,
// before, unit n times (each "{i}" in it the repetition's number, and
// middle before repetition n / 2), then after; or, for a shape with make,
// make(n).
struct PPDShape {
  const char* name;
  std::string before, unit, middle = {}, after = {};
  std::string (*make)(int n) = nullptr;
};
const std::vector<PPDShape>& PPDShapes();
std::string ShapePPD(const PPDShape& shape, int n);

// Writes text into a file of a folder made for this process (removed when
// it ends) and returns its path.
std::string WriteTemporary(const std::string& name, const std::string& text);

}  // namespace vekbench
