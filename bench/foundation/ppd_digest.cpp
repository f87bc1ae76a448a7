// ppd_digest: one line per PPD of the corpus, plain and with the maker's
// flags added, with a digest of everything the parse made of it: validity,
// header and version values, errors, pages, groups and controls with every
// field and the PostScript each writes, shortcuts, constraint and
// requirement tables with their strings, the keyword index, and the bytes of
// the saved model, of its property list and of the model rebuilt from them.
//
// A change to the reader must leave every line as it was: run it before and
// after and compare the outputs (diff). Usage: ppd_digest [--text NAME]
// (with --text, the description of that corpus file instead of digests), or
// ppd_digest --files PATH... (the digest of each file named, which need not
// be in the corpus: generated PPDs of unusual shapes, say).
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/corefoundation.h"
#include "ppd/Constraints.h"
#include "ppd/KeywordTo_PPDControl.h"
#include "ppd/PPDXBooleanControl.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXGroup.h"
#include "ppd/PPDXJobNote.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/PPDXProperty.h"
#include "ppd/PPDXRangeControl.h"
#include "ppd/PPDXShortcuts.h"
#include "ppd/PPDXSpecialOption.h"
#include "ppd/VEKPPD.h"
#include "ppd_inputs.h"
#include "settings/CFDataStream.h"
#include "settings/Settings.h"

namespace {

// Collects one description as text. Every field is written as label=value followed by a space, and
// Line ends a record. The caller hashes the whole string, so a change to any field's format or
// order changes every digest, not only those of affected files.
class Description {
 public:
  // A null text prints as label=- without quotes, and an empty one as label="". For example,
  // Text("name", nullptr) gives `name=- ` and Text("name", "") gives `name="" `, so the two cases
  // stay apart in the digest.
  void Text(const char* label, const char* text) {
    mOut.append(label).append(text ? "=\"" : "=-");
    if (text) mOut.append(text).append("\"");
    mOut += ' ';
  }
  // Boolean results come here promoted to 0 or 1.
  void Number(const char* label, long long n) {
    mOut.append(label).append("=").append(std::to_string(n)).append(" ");
  }
  // Prints length bytes from data between brackets. When data is null, only "label=[] " is
  // written, whatever the length.
  void Bytes(const char* label, const void* data, long length) {
    mOut += label;
    mOut += "=[";
    // Bytes outside printable ASCII as \xHH, so that --text prints them.
    auto* p = static_cast<const unsigned char*>(data);
    // Testing p before indexing means a null pointer is never read.
    for (long i = 0; p && i < length; ++i) {
      if (p[i] >= 0x20 && p[i] < 0x7F) {
        mOut += char(p[i]);
      } else {
        // Five characters fit backslash, x, two hex digits and the terminator. For example, a
        // newline byte prints as \x0A and a letter A prints as itself.
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", p[i]);
        mOut += hex;
      }
    }
    mOut += "] ";
  }
  void Line() { mOut += '\n'; }
  const std::string& str() const { return mOut; }

 private:
  std::string mOut;
};

// Writes the fields shared by pages, groups and controls. The parent is given by its keyword, or
// as "-" when there is none.
void Element(Description& d, const PPDXElement& e) {
  d.Text("keyword", e.Keyword());
  d.Text("name", e.UserName());
  d.Number("visible", e.IsVisible());
  d.Text("parent", e.GetParent() ? e.GetParent()->Keyword() : nullptr);
}

// Writes one control per line. First come its type and order, then every control flag in the
// control's own order, then its PostScript, then the fields of its concrete kind.
void Control(Description& d, PPDXControl& c) {
  d.Number("type", c.Type());
  Element(d, c);
  d.Number("order", c.Order());
  for (const char* flag = c.FirstControlFlag(); flag; flag = c.NextControlFlag()) d.Text("flag", flag);
  // Called with null, PostScript reports the size it needs. A negative size gives an empty buffer,
  // while ps_size still records the raw number.
  int32_t size = c.PostScript(nullptr);
  std::string ps(size_t(size > 0 ? size : 0), '\0');
  d.Number("ps_size", size);
  // The second call's return value, the count actually written, decides how many bytes are
  // described.
  d.Bytes("ps", ps.data(), c.PostScript(reinterpret_cast<unsigned char*>(ps.data())));
  // The casts are tried in order and the first match wins, so each control contributes the fields
  // of exactly one kind at most.
  if (auto* b = dynamic_cast<PPDXBooleanControl*>(&c)) {
    d.Number("current", b->IsTrue());
    d.Number("default", b->DefaultState());
    d.Text("true", b->TrueDisplayText());
    d.Text("false", b->FalseDisplayText());
    // Sets the control to true and then to false to record the PostScript of each state, whatever
    // its current value.
    for (bool state : {true, false}) {
      b->SetValue(state);
      std::string out(size_t(b->PostScript(nullptr)), '\0');
      d.Bytes("state_ps", out.data(), b->PostScript(reinterpret_cast<unsigned char*>(out.data())));
    }
    // Puts the boolean back to its default, so the model that Describe saves afterwards does not
    // carry the false state set just above.
    b->ResetToDefaultValue();
  } else if (auto* p = dynamic_cast<PPDXPopupControl*>(&c)) {
    d.Number("multiple", p->MultipleSelection());
    d.Text("default", p->DefaultKeyword());
    d.Number("value", p->GetValue());
    for (_PopupItem* i = p->FirstItem(); i; i = p->NextItem()) {
      d.Text("item", i->Keyword());
      d.Text("item_name", i->UserName());
      d.Bytes("item_ps", i->postScript.Data(), i->postScript.Length());
      d.Number("selected", i->selected);
    }
  } else if (auto* r = dynamic_cast<PPDXRangeControl*>(&c)) {
    d.Number("value", r->GetValue());
    d.Number("min", r->Minimum());
    d.Number("max", r->Maximum());
    d.Number("increment", r->Increment());
    d.Number("default", r->DefaultValue());
  } else if (auto* n = dynamic_cast<PPDXJobNote*>(&c)) {
    d.Text("notes", n->GetNotes());
    d.Text("default", n->GetDefaultNotes());
    d.Number("max", n->MaxLength());
    d.Number("flags", n->Flags());
    d.Number("on", n->GetNotesOnValue());
  } else if (auto* s = dynamic_cast<PPDXSpecialOption*>(&c)) {
    // The value is converted to text through its const char* conversion, or written as "-" when it
    // is absent.
    d.Text("value", s->GetValue() ? (const char*)*s->GetValue() : nullptr);
  }
  d.Line();
}

// Writes a constraint or requirement forest in string-id order. Every pair of ids is tried as key
// and option, and only the ones found are written, so the output does not depend on insertion
// order. If either the forest or the global string table is missing, nothing is written, not even
// a line break.
void Forest(Description& d, const char* label, const ConstraintForest* forest) {
  if (!forest || !gConstraintStrings) return;
  d.Number(label, long(forest->size()));
  // The same global table names keys and options, so both loops run over ids 0 to size-1.
  const int32_t strings = int32_t(gConstraintStrings->size());
  for (int32_t k1 = 0; k1 < strings; ++k1) {
    const KeyConstraintTree* tree = forest->Find(k1);
    if (!tree) continue;
    d.Text("k1", gConstraintStrings->Find(k1));
    for (int32_t o1 = 0; o1 < strings; ++o1) {
      const ItemConstraintList* list = tree->Find(o1);
      if (!list) continue;
      d.Text("o1", gConstraintStrings->Find(o1));
      // Each pair gives the second key and option that the entry ties to k1 and o1.
      for (const auto& [k2, o2] : list->Pairs()) {
        d.Text("k2", gConstraintStrings->Find(k2));
        d.Text("o2", gConstraintStrings->Find(o2));
      }
    }
  }
  d.Line();
}

// The saved model's bytes, and those of its property list. The directory
// id in the saved file specification is the platform's node id of the
// folder, which depends on what the process named before: it is zeroed.
std::string Saved(VEKPPD& doc, bool& ok) {
  Settings settings;
  CFDataStream stream;
  // ok is false if either the model's save or the settings' save fails. In that case the literal
  // "unsaved" is described in place of the bytes.
  ok = doc.Save(settings) && settings.Save(&stream) == noErr;
  if (!ok) return "unsaved";
  CFDataRef data = stream.getData();
  std::string out(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), size_t(CFDataGetLength(data)));
  static const char kSpecHeader[] = "\x00\x00\x03\xE8\x00\x00\x03\xEA\x00\x00\x00\x46";
  // Only the first match is masked. For example, a header at offset 100 zeroes bytes 114 to 117,
  // and only when the block has at least 118 bytes.
  size_t spec = out.find(std::string(kSpecHeader, 12));
  if (spec != std::string::npos && spec + 12 + 6 <= out.size()) out.replace(spec + 12 + 2, 4, 4, '\0');
  // The property list is built from the masked bytes, so its XML is free of the folder id as well.
  // The XML is appended straight after the block, so one Bytes field covers both.
  CFDataRef masked = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(out.data()), CFIndex(out.size()));
  CFDataRef plist = CFPropertyListCreateData(nullptr, masked, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
  // If the property list cannot be made, only the block is returned.
  if (plist) {
    out.append(reinterpret_cast<const char*>(CFDataGetBytePtr(plist)), size_t(CFDataGetLength(plist)));
    CFRelease(plist);
  }
  CFRelease(masked);
  return out;
}

// Parses one PPD with orphans and hidden options kept, then writes its sections in a fixed order.
// Each section ends with a line break, so output from before and after a reader change can be
// compared line by line.
std::string Describe(const std::string& path) {
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
                                                         CFIndex(path.size()), false);
  auto* doc = new VEKPPD(url, _PARSE_OPTIONS_(kParseOrphans | kParseHidden), nullptr);
  Description d;
  d.Number("valid", doc->IsValidPPD());
  d.Number("name", doc->IsValidPrinterName());
  // Eight header values on one line, each written as "-" when missing.
  for (const char* value : {doc->FormatVersion(), doc->FileVersion(), doc->PCFileName(), doc->LanguageVersion(),
                            doc->LanguageEncoding(), doc->ModelName(), doc->QWFileVersion(), doc->QWVersion()})
    d.Text("header", value);
  d.Line();
  if (PPDXErrors* errors = doc->Errors()) {
    for (PPDXErrorObj* e = errors->First(); e; e = errors->Next()) {
      d.Number("error", e->Code());
      d.Text("text", e->Text());
      d.Text("description", e->Description());
      d.Number("fatal", e->IsFatal());
      d.Line();
    }
  }
  if (PPDXProperties* pages = doc->GetProperties()) {
    for (PPDXProperty* p = pages->First(); p; p = pages->Next()) {
      Element(d, *p);
      d.Number("print_page", p->ShowInPrintPage());
      d.Number("app", p->ShowInApp());
      d.Text("scroll", p->GetScrollDown() ? p->GetScrollDown()->Keyword() : nullptr);
      d.Line();
    }
  }
  // The scope lasts until Describe returns, so groups, controls and everything after them are read
  // with kDisplayAll set.
  ScopedDisplayOptions all(kDisplayAll);
  if (PPDXGroups* groups = doc->GetGroups()) {
    for (PPDXGroup* g = groups->First(); g; g = groups->Next()) {
      // Both flags are printed, so a group that is neither kind shows 0 and 0.
      d.Number("rolldown", dynamic_cast<PPDXRollDown*>(g) != nullptr);
      d.Number("scrollpane", dynamic_cast<PPDXScrollPane*>(g) != nullptr);
      Element(d, *g);
      d.Line();
    }
  }
  if (PPDXControls* controls = doc->GetControls()) {
    d.Number("popups", controls->PopupCount());
    d.Number("booleans", controls->BooleanCount());
    d.Number("ranges", controls->RangeCount());
    d.Number("notes", controls->JobNoteCount());
    d.Line();
    // First and Next fill type, but it goes unused here because Control reads the type from each
    // control itself.
    CNTL_TYPE type;
    for (PPDXControl* c = controls->First(type); c; c = controls->Next(type)) Control(d, *c);
  }
  if (PPDXShortcuts* shortcuts = doc->GetShortcuts()) {
    d.Number("shortcuts", shortcuts->Size());
    for (PPDXPopupControl* p = shortcuts->First(); p; p = shortcuts->Next()) d.Text("shortcut", p->Keyword());
    d.Line();
  }
  if (gConstraintStrings) {
    // The whole global string table is printed in id order, which lets the forests' ids be matched
    // to text.
    for (uint32_t id = 0; id < gConstraintStrings->size(); ++id) d.Text("string", gConstraintStrings->Find(int32_t(id)));
    d.Line();
  }
  Forest(d, "constraints", doc->Constraints());
  Forest(d, "requirements", doc->Requirements());
  if (KeywordTo_PPDControl* map = doc->KeywordMap()) {
    // Entries appear in the index's positional order and are named by their keyword.
    for (size_t i = 0; i < map->size(); ++i) d.Text("mapped", map->At(i)->first.get());
    d.Line();
  }
  bool saved;
  std::string bytes = Saved(*doc, saved);
  d.Bytes("saved", bytes.data(), long(bytes.size()));
  d.Line();
  // The rebuild starts from a fresh, unmasked save, because the masked bytes above are only for
  // comparison. The Save and Read results are not checked here, since the first save already
  // succeeded.
  if (saved) {
    // The model rebuilt from the saved block saves the same bytes again.
    Settings settings;
    CFDataStream out;
    doc->Save(settings);
    settings.Save(&out);
    CFDataStream in(out.getData());
    Settings read;
    read.Read(&in, 0);
    // The rebuilt model gets the same URL as the original, and its own save passes through Saved,
    // so it is masked the same way.
    auto* rebuilt = new VEKPPD(read, url, nullptr);
    bool again;
    std::string rebuiltBytes = Saved(*rebuilt, again);
    d.Bytes("rebuilt", rebuiltBytes.data(), long(rebuiltBytes.size()));
    d.Line();
    rebuilt->Release();
  }
  doc->Release();
  CFRelease(url);
  return d.str();
}

// A 64-bit hash that folds in each byte with xor and then multiply. Equal descriptions give equal
// digests, and the digest depends on the order of the bytes.
uint64_t Digest(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

}  // namespace

// Three modes. --files is checked first so that it works even without a corpus. --text needs
// exactly one name. With no arguments, the tool prints every corpus file's pair of digests.
int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--files") == 0) {
    // Each line is the path as given, followed by a 16-digit zero-padded hex digest.
    for (int i = 2; i < argc; ++i) std::printf("%s %016" PRIx64 "\n", argv[i], Digest(Describe(argv[i])));
    return 0;
  }
  const auto& inputs = vekbench::Inputs();
  if (inputs.empty()) {
    std::fprintf(stderr, "ppd_digest: no corpus (build the ppd_corpus target)\n");
    return 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "--text") == 0) {
    // The plain file is described first and its flagged copy second, both under the same name.
    std::fputs(Describe(vekbench::PlainCorpusFolder() + "/" + argv[2]).c_str(), stdout);
    std::fputs(Describe(std::string(VEK_BINARY_DIR) + "/bench/ppd/" + argv[2]).c_str(), stdout);
    return 0;
  }
  for (const std::string& flagged : inputs.corpus) {
    // The name after the last slash. With no slash, rfind's npos plus one wraps to 0 and the whole
    // string is kept.
    std::string name = flagged.substr(flagged.rfind('/') + 1);
    uint64_t plain = Digest(Describe(vekbench::PlainCorpusFolder() + "/" + name));
    uint64_t withFlags = Digest(Describe(flagged));
    std::printf("%s %016" PRIx64 " %016" PRIx64 "\n", name.c_str(), plain, withFlags);
  }
  return 0;
}
