#include "secrets.h"

#include <algorithm>

#include "cfutil.h"
#include "ppd/PPDXJobNote.h"
#include "ppd/PSText.h"
#include "ppd/TextConverter.h"

namespace pdehost {
namespace {

// The bytes the note puts into the job for its text, taking at most
// size - 1 bytes of it: the note's own conversion, hexadecimal runs decoded.
std::string JobBytes(const PPDXJobNote& note, size_t size) {
  std::string out(size, '\0');
  note.JobText(out.data(), size);
  out.resize(std::char_traits<char>::length(out.c_str()));
  return out;
}

std::string EscapedForPostScript(const std::string& bytes) {
  std::string out(pstext::WriteEscaped(nullptr, bytes.c_str()), '\0');
  pstext::WriteEscaped(reinterpret_cast<unsigned char*>(out.data()), bytes.c_str());
  return out;
}

std::string OnACommentLine(const std::string& bytes) {
  std::string out(pstext::WriteCommentText(nullptr, bytes.c_str()), '\0');
  pstext::WriteCommentText(reinterpret_cast<unsigned char*>(out.data()), bytes.c_str());
  return out;
}

}  // namespace

void SecretTexts::Add(const std::string& utf8) {
  if (utf8.empty()) return;
  // What a note makes of the text in each encoding a PPD may declare, or
  // none (as typed): whole on a comment line, cut as a note's code takes it.
  std::vector<const char*> encodings = TextConverter::LanguageEncodingNames();
  encodings.push_back(nullptr);
  std::vector<std::string> job;
  for (const char* encoding : encodings) {
    PointerList noFlags;
    PPDXJobNote note("*Secret", "Secret", noFlags, nullptr, 0, nullptr, encoding, true, 0, kJNFlagPassword);
    note.SetNotes(utf8.c_str());
    for (size_t size : {utf8.size() + 1, PPDXJobNote::kJobTextLimit + 1}) job.push_back(JobBytes(note, size));
  }
  for (size_t i = 0, n = job.size(); i < n; ++i) {
    job.push_back(EscapedForPostScript(job[i]));
    job.push_back(OnACommentLine(job[i]));
  }
  // Each as it stands and as injection entries print it; ticket items
  // print text as it is.
  std::vector<std::string> forms = {utf8};
  for (const std::string& bytes : job) {
    forms.push_back(bytes);
    forms.push_back(Printable(bytes));
  }
  for (const std::string& form : forms)
    if (!form.empty() && std::find(mForms.begin(), mForms.end(), form) == mForms.end()) mForms.push_back(form);
  std::stable_sort(mForms.begin(), mForms.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

std::string SecretTexts::Hide(std::string printed) const {
  for (const std::string& form : mForms) {
    for (size_t at = printed.find(form); at != std::string::npos; at = printed.find(form, at + kHiddenText.size()))
      printed.replace(at, form.size(), kHiddenText);
  }
  return printed;
}

}  // namespace pdehost
