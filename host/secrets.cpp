#include "secrets.h"

#include <algorithm>

#include "cfutil.h"
#include "ppd/PPDXJobNote.h"
#include "ppd/PSText.h"
#include "ppd/TextConverter.h"

namespace pdehost {
namespace {

// The text in another encoding a PPD may declare, as a job note goes into
// it: a character the encoding lacks as "?"; "" when it has no such form.
std::string Encoded(const std::string& utf8, CFStringEncoding encoding) {
  Owned<CFStringRef> text(CFStringCreateWithCString(nullptr, utf8.c_str(), kCFStringEncodingUTF8));
  if (!text.get()) return "";
  const CFRange all = CFRangeMake(0, CFStringGetLength(text.get()));
  CFIndex size = 0;
  CFStringGetBytes(text.get(), all, encoding, '?', false, nullptr, 0, &size);
  std::string out(size_t(size), '\0');
  CFStringGetBytes(text.get(), all, encoding, '?', false, reinterpret_cast<UInt8*>(out.data()), size, &size);
  out.resize(size_t(size));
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

constexpr CFStringEncoding kJobEncodings[] = {kCFStringEncodingUTF8,          kCFStringEncodingISOLatin1,
                                              kCFStringEncodingISOLatin2,     kCFStringEncodingISOLatin5,
                                              kCFStringEncodingMacRoman,      kCFStringEncodingWindowsLatin1,
                                              kCFStringEncodingShiftJIS};

}  // namespace

void SecretTexts::Add(const std::string& utf8) {
  if (utf8.empty()) return;
  // A note's code takes the text cut short, a comment line takes it whole.
  const size_t cut = WholeCharacters(TextConverter::GetCurrentEncoding(), utf8.c_str(), utf8.size(),
                                     PPDXJobNote::kJobTextLimit);
  const std::string typed[] = {utf8, utf8.substr(0, cut)};
  // The bytes it may become in a job...
  std::vector<std::string> job;
  for (const std::string& text : typed)
    for (CFStringEncoding encoding : kJobEncodings) job.push_back(Encoded(text, encoding));
  for (size_t i = 0, n = job.size(); i < n; ++i) {
    job.push_back(EscapedForPostScript(job[i]));
    job.push_back(OnACommentLine(job[i]));
  }
  // ...as injection entries print them; ticket items print text as it is.
  std::vector<std::string> forms(std::begin(typed), std::end(typed));
  for (const std::string& bytes : job) forms.push_back(Printable(bytes));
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
