#include "secrets.h"

#include <algorithm>

#include "cfutil.h"
#include "ppd/PSText.h"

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

}  // namespace

void SecretTexts::Add(const std::string& utf8) {
  if (utf8.empty()) return;
  // The bytes it may become in a job...
  std::vector<std::string> job = {utf8,
                                  Encoded(utf8, kCFStringEncodingISOLatin1),
                                  Encoded(utf8, kCFStringEncodingISOLatin2),
                                  Encoded(utf8, kCFStringEncodingISOLatin5),
                                  Encoded(utf8, kCFStringEncodingMacRoman),
                                  Encoded(utf8, kCFStringEncodingWindowsLatin1),
                                  Encoded(utf8, kCFStringEncodingShiftJIS)};
  for (size_t i = 0, n = job.size(); i < n; ++i) job.push_back(EscapedForPostScript(job[i]));
  // ...as injection entries print them; ticket items print text as it is.
  std::vector<std::string> forms = {utf8};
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
