// What the user typed into password fields, and hiding it in what the host
// prints. A secret goes into the job as the note makes it (the injection
// file is private), but no line the host prints shows it: wherever it
// stands in a printed injection entry or ticket item, in any form a job
// note may give it (its hexadecimal runs decoded and converted to any
// encoding a PPD may declare, by the note's own conversion; whole as a
// comment line takes it or cut as a note's code does; escaped in a
// PostScript string or on a comment line), ten bullets stand instead.
// Dialog thread only.
#pragma once

#include <string>
#include <vector>

namespace pdehost {

class SecretTexts {
 public:
  // Remembers UTF-8 text as a secret; an empty text is not one.
  void Add(const std::string& utf8);
  bool Empty() const { return mForms.empty(); }
  // The printed text with every form of every secret replaced by bullets.
  std::string Hide(std::string printed) const;

 private:
  std::vector<std::string> mForms;  // as printed, longest first
};

// What stands for a secret in the host's output.
inline const std::string kHiddenText = "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";

}  // namespace pdehost
