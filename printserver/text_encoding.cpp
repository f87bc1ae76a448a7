// The texts of a server's data in the encoding it sends: the data file is
// UTF-8, and a server of "text encoding = X" holds (and so sends, and
// compares what clients send with) every text converted to X.
#include <iconv.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "printserver/data.h"

namespace printserver {

namespace {

// Converts UTF-8 texts in place to the server's encoding and walks the server data's containers
// and records down to their strings. After the first text that cannot be converted, it records
// that text and leaves every later text unchanged.
class Converter {
 public:
  // iconv_open takes the target encoding first; on failure it returns (iconv_t)-1, which opened()
  // tests and which keeps the destructor from closing it.
  explicit Converter(const std::string& encoding) : cd_(iconv_open(encoding.c_str(), "UTF-8")) {}
  ~Converter() {
    if (opened()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool opened() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  const std::string& failed() const { return failed_; }

  void operator()(std::string& text) {
    // Empty texts stay as they are. After a failure, nothing more is converted, so the data mixes
    // converted and UTF-8 texts.
    if (!failed_.empty() || text.empty()) return;
    // The output has four bytes of room per input byte plus four more; for example, a 10-byte text
    // gets 44 bytes. A text that does not fit fails like any other.
    std::string out(text.size() * 4 + 4, '\0');
    char* in = text.data();
    size_t inLeft = text.size();
    char* to = out.data();
    size_t outLeft = out.size();
    // Resets the shift state, so a stateful encoding starts each text from its initial state.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // The second call writes the closing shift sequence. When either call fails, the untouched
    // input text is kept as the one that failed.
    if (iconv(cd_, &in, &inLeft, &to, &outLeft) == static_cast<size_t>(-1) ||
        iconv(cd_, nullptr, nullptr, &to, &outLeft) == static_cast<size_t>(-1)) {
      failed_ = text;
      return;
    }
    // outLeft is the unused room, so this keeps only the bytes written.
    out.resize(out.size() - outLeft);
    text = std::move(out);
  }
  void operator()(std::optional<std::string>& text) {
    if (text) (*this)(*text);
  }
  void operator()(std::vector<std::string>& texts) {
    for (std::string& text : texts) (*this)(text);
  }
  template <typename First, typename Second>
  void operator()(std::pair<First, Second>& pair) {
    (*this)(pair.first);
    (*this)(pair.second);
  }
  template <typename Element>
  void operator()(std::vector<Element>& elements) {
    for (Element& element : elements) (*this)(element);
  }
  // A map's keys and values, the keys in their new order.
  template <typename Key, typename Value>
  void operator()(std::map<Key, Value>& map) {
    // Map keys are const, so the map is rebuilt. If two keys convert to the same bytes, emplace
    // keeps the first and drops the later one.
    std::map<Key, Value> converted;
    for (auto& [key, value] : map) {
      Key newKey = key;
      (*this)(newKey);
      (*this)(value);
      converted.emplace(std::move(newKey), std::move(value));
    }
    map = std::move(converted);
  }
  void operator()(TrayData& tray) {
    (*this)(tray.name);
    (*this)(tray.mediaType);
    (*this)(tray.media);
  }
  void operator()(ColourKeyData& key) {
    (*this)(key.key);
    (*this)(key.defaultValue);
    (*this)(key.values);
  }
  void operator()(LocaleStrings& strings) {
    (*this)(strings.contextual);
    (*this)(strings.plain);
  }
  void operator()(DeviceData& device) {
    // The device's name, model and version are converted in turn.
    for (std::string* text : {&device.name, &device.model, &device.version}) (*this)(*text);
    (*this)(device.message1);
    (*this)(device.message2);
    (*this)(device.attributes);
    (*this)(device.trays);
    (*this)(device.colour.keys);
    (*this)(device.colour.profiles);
    (*this)(device.colour.links);
    (*this)(device.inputs);
    (*this)(device.supplies);
  }

 private:
  iconv_t cd_;
  std::string failed_;
};

}  // namespace

// With no encoding set, the data stays UTF-8 and true is returned. An unknown encoding or an
// unconvertible text gives false with *error set. After a failure, the texts before the failing
// one are already converted.
bool encodeServerTexts(ServerData* data, std::string* error) {
  if (data->textEncoding.empty()) return true;
  Converter convert(data->textEncoding);
  if (!convert.opened()) {
    *error = "an unknown text encoding " + data->textEncoding;
    return false;
  }
  // The order of these calls decides which text is named when several cannot be converted, since
  // only the first is kept.
  convert(data->info);
  convert(data->accounts);
  convert(data->devices);
  convert(data->features);
  convert(data->defaultLocale);
  convert(data->locales);
  convert(data->defaultEncoding);
  convert(data->encodings);
  convert(data->strings);
  if (!convert.failed().empty()) {
    *error = "\"" + convert.failed() + "\" cannot be sent in " + data->textEncoding;
    return false;
  }
  return true;
}

}  // namespace printserver
