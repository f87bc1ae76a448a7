/*
 * Turns a parsed PPD model and its error list into plain text lines for tests, and builds platform
 * string arrays from lists of names. Describe walks the document's pages, then its groups, then
 * its controls. Each collection is stepped through with its own First/Next cursor. Small helpers
 * format the fields every element shares, a control's flags, and the values of its concrete kind,
 * found by dynamic_cast. Null text is written as "-".
 */
#include "ppd_parser_util.h"

#include <cstdio>

#include "ppd/PPDXBooleanControl.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXGroup.h"
#include "ppd/PPDXJobNote.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/PPDXProperty.h"
#include "ppd/PPDXRangeControl.h"
#include "ppd/PPDXSpecialOption.h"

namespace ppdparse {

namespace {

std::string Text(const char* text) { return text ? text : "-"; }

std::string Quoted(const char* text) { return text ? "\"" + std::string(text) + "\"" : "-"; }

// Null data or a non-positive length gives "-". A newline becomes the two characters \n, so the
// bytes a, newline, b come out as "a\nb" in quotes and the entry stays on one line.
std::string Bytes(const unsigned char* data, int32_t length) {
  if (!data || length <= 0) return "-";
  std::string out = "\"";
  for (int32_t i = 0; i < length; ++i) out += data[i] == '\n' ? std::string("\\n") : std::string(1, char(data[i]));
  return out + "\"";
}

std::string Element(const PPDXElement& e) {
  const PPDXElement* parent = e.GetParent();
  return Text(e.Keyword()) + " " + Quoted(e.UserName()) + (e.IsVisible() ? " visible" : " hidden") +
         " parent=" + (parent ? Text(parent->Keyword()) : "-");
}

// Each flag is followed by "|", so flags A and B give " flags=A|B|" and no flags give " flags=-".
// The cursor lives on the control, and FirstControlFlag restarts it.
std::string Flags(PPDXControl& c) {
  std::string flags;
  for (const char* f = c.FirstControlFlag(); f; f = c.NextControlFlag()) flags += std::string(f) + "|";
  return " flags=" + (flags.empty() ? "-" : flags);
}

// Tries the concrete control classes in turn and formats only the first match; a class matching
// none gives " ?".
std::string Kind(PPDXControl& c) {
  if (auto* b = dynamic_cast<PPDXBooleanControl*>(&c)) {
    // The PostScript each state writes, through the control itself.
    std::string out = std::string(" default=") + (b->DefaultState() ? "True" : "False") +
                      " true=" + Quoted(b->TrueDisplayText()) + " false=" + Quoted(b->FalseDisplayText());
    return out;
  }
  if (auto* p = dynamic_cast<PPDXPopupControl*>(&c)) {
    std::string out = std::string(p->MultipleSelection() ? " many" : " one") +
                      " default=" + Text(p->DefaultKeyword()) + " items=";
    for (_PopupItem* i = p->FirstItem(); i; i = p->NextItem()) {
      out += "[" + Text(i->Keyword()) + " " + Quoted(i->UserName()) + " " +
             Bytes(i->postScript.Data(), i->postScript.Length()) + (i->selected ? " selected" : "") + "]";
    }
    return out;
  }
  if (auto* r = dynamic_cast<PPDXRangeControl*>(&c)) {
    // The longest result is the literal text plus four ints of up to 11 characters each, about 62
    // bytes, which fits in 80.
    char numbers[80];
    std::snprintf(numbers, sizeof numbers, " %d..%d step %d default %d", r->Minimum(), r->Maximum(),
                  r->Increment(), r->DefaultValue());
    return numbers;
  }
  if (auto* n = dynamic_cast<PPDXJobNote*>(&c)) {
    char numbers[80];
    std::snprintf(numbers, sizeof numbers, " max=%d bits=0x%X", n->MaxLength(), unsigned(n->Flags()));
    return numbers + std::string(" default=") + Quoted(n->GetDefaultNotes());
  }
  if (auto* s = dynamic_cast<PPDXSpecialOption*>(&c)) {
    // A null value gives "-", since Quoted treats a null pointer that way.
    return " value=" + Quoted(s->GetValue() ? (const char*)*s->GetValue() : nullptr);
  }
  return " ?";
}

// Labels the type reported by the controls cursor; any value not listed gives "?".
const char* ControlKind(CNTL_TYPE type) {
  switch (type) {
    case kCntlJobNote:
      return "jobnote";
    case kCntlRange:
      return "range";
    case kCntlBoolean:
      return "boolean";
    case kCntlPopup:
      return "popup";
    case kCntlSpecialOption:
      return "special";
    default:
      return "?";
  }
}

}  // namespace

// Each created string is held by the array through kCFTypeArrayCallBacks, so the loop below drops
// the creation references, and the array holder owns the rest.
Array Names(const std::vector<std::string>& names) {
  std::vector<const void*> strings;
  for (const std::string& n : names)
    strings.push_back(CFStringCreateWithCString(nullptr, n.c_str(), kCFStringEncodingUTF8));
  Array array(CFArrayCreate(nullptr, strings.data(), CFIndex(strings.size()), &kCFTypeArrayCallBacks));
  for (const void* s : strings) CFRelease(s);
  return array;
}

std::vector<std::string> Errors(VEKPPD& document) {
  std::vector<std::string> out;
  // A document with no error collection yields an empty list.
  if (!document.Errors()) return out;
  for (PPDXErrorObj* e = document.Errors()->First(); e; e = document.Errors()->Next()) {
    std::string line = std::to_string(e->Code());
    // For example, code 12 with text bad that is fatal gives "12 bad fatal".
    if (!e->Text().Empty()) line += " " + std::string((const char*)e->Text());
    if (e->IsFatal()) line += " fatal";
    out.push_back(line);
  }
  return out;
}

std::vector<std::string> Describe(VEKPPD& document) {
  std::vector<std::string> out;
  // Kept alive for the whole walk so that every element is listed, whatever the display filter
  // would hide.
  ScopedDisplayOptions all(kDisplayAll);
  if (PPDXProperties* pages = document.GetProperties()) {
    for (PPDXProperty* p = pages->First(); p; p = pages->Next()) {
      out.push_back("page " + Element(*p) + (p->ShowInPrintPage() ? " print" : "") +
                    (p->ShowInApp() ? " app" : "") +
                    " pane=" + (p->GetScrollDown() ? Text(p->GetScrollDown()->Keyword()) : "-"));
    }
  }
  if (PPDXGroups* groups = document.GetGroups()) {
    for (PPDXGroup* g = groups->First(); g; g = groups->Next()) {
      // Roll-downs are tested before scroll panes; any other group is labelled "group".
      const char* kind = dynamic_cast<PPDXRollDown*>(g)     ? "rolldown"
                         : dynamic_cast<PPDXScrollPane*>(g) ? "scrollpane"
                                                            : "group";
      out.push_back(std::string(kind) + " " + Element(*g));
    }
  }
  if (PPDXControls* controls = document.GetControls()) {
    // Filled by First and Next for each control. The label comes from this reported type, while
    // Kind inspects the object's class.
    CNTL_TYPE type;
    for (PPDXControl* c = controls->First(type); c; c = controls->Next(type)) {
      out.push_back(std::string(ControlKind(type)) + " " + Element(*c) + Flags(*c) + Kind(*c));
    }
  }
  return out;
}

}  // namespace ppdparse
