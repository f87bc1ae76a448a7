/*
 * Tests VEKMeltrinPrinterPList, which keeps printers in a flat XML property-list array of name,
 * address and IP-switch triples in the preferences folder under HOME. Each test points HOME at a
 * fresh temporary folder, then writes a file or leaves it missing. It builds a list, which reads
 * the file only when constructed, and calls Find, Exists, Add and the IP switches on it. It then
 * checks what Save returns and the bytes, kind and mode of the file left behind. Files that are
 * there but unusable read as an empty list and are never overwritten.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "../support/fifo_watch.h"
#include "../support/temp_directory.h"
#include "platform/cfowned.h"
#include "print_session.h"
#include "printers/VEKMeltrinPrinterPList.h"

namespace {

// Turns a CFString into a std::string so it can be compared, giving visible markers for null and
// for text that does not fit the 512-byte buffer or will not convert.
std::string text(CFStringRef string) {
  if (!string) return "<null>";
  char buffer[512];
  return CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8) ? buffer : "<unconvertible>";
}

// Names given to the list are built from literals; none of them are released in these tests.
CFStringRef cf(const char* utf8) { return CFStringMakeConstantString(utf8); }

// The preferences list in a home folder of its own.
class PrinterList : public ::testing::Test {
 protected:
  void SetUp() override {
    // HOME is saved, along with whether it was set at all, so TearDown can restore it or unset it
    // again.
    const char* saved = std::getenv("HOME");
    hadHome_ = saved != nullptr;
    if (saved) savedHome_ = saved;
    // Stops the test before HOME is changed if the temporary folder could not be made.
    ASSERT_FALSE(home_.path().empty());
    setenv("HOME", home_.path().c_str(), 1);
  }
  void TearDown() override {
    if (hadHome_)
      setenv("HOME", savedHome_.c_str(), 1);
    else
      unsetenv("HOME");
  }

  std::string folder() const { return home_.path() + "/Library/Preferences"; }
  // Appended straight to the home path, so the list's file lies under folder() in whichever home
  // the fixture set.
  std::string file() const { return home_.path() + kMeltrinPrinterListPath; }

  // Writes the file with the array's elements (XML property-list values).
  void writeArray(const std::string& elements) {
    writeRaw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>\n" + elements +
             "</array>\n</plist>\n");
  }
  void writeRaw(const std::string& bytes) {
    std::filesystem::create_directories(folder());
    // Binary mode writes the bytes exactly as given, which lets the unusable-file test compare
    // them unchanged afterwards.
    std::ofstream(file(), std::ios::binary) << bytes;
  }
  std::string readFile() const {
    std::ifstream in(file(), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // The file as read back: null when it is not an array.
  CFArrayRef readBack() {
    std::string bytes = readFile();
    CFOwned<CFDataRef> data(
        CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size())));
    // readBack_ owns the parsed root, so the array returned stays valid until the next readBack
    // call or the end of the fixture.
    readBack_.reset(new CFOwned<CFPropertyListRef>(
        CFPropertyListCreateWithData(nullptr, data, kCFPropertyListImmutable, nullptr, nullptr)));
    CFPropertyListRef root = readBack_->get();
    return root && CFGetTypeID(root) == CFArrayGetTypeID() ? static_cast<CFArrayRef>(root) : nullptr;
  }

  TempDirectory home_{"prefs"};
  std::string savedHome_;
  bool hadHome_ = false;
  std::unique_ptr<CFOwned<CFPropertyListRef>> readBack_;
};

// Two triples, so six elements: Office-Printer at index 0 and Lab at index 3.
constexpr const char* kTwoPrinters =
    "<string>Office-Printer</string><string>10.0.0.5</string><true/>\n"
    "<string>Lab</string><string>lab-server.example</string><false/>\n";

TEST_F(PrinterList, MissingFileGivesAnEmptyValidList) {
  VEKMeltrinPrinterPList list;
  EXPECT_TRUE(list.IsValid());
  bool found = true;
  // On an empty list the index returned is the element count, 0, and found is cleared.
  EXPECT_EQ(list.Exists(cf("Office"), found), 0);
  EXPECT_FALSE(found);
  EXPECT_EQ(list.Find(cf("Office")), nullptr);
  EXPECT_FALSE(list.getIPEnabled(cf("Office")));
}

TEST_F(PrinterList, NamesMatchWithoutRegardToCaseAndKeepTheirFirstSpelling) {
  writeArray(kTwoPrinters);
  {
    VEKMeltrinPrinterPList list;
    bool found = false;
    // Exists returns the index of the name element: "lab" matches Lab, the fourth element, index
    // 3.
    EXPECT_EQ(list.Exists(cf("lab"), found), 3);
    EXPECT_TRUE(found);
    EXPECT_EQ(text(list.Find(cf("office-printer"))), "10.0.0.5");
    EXPECT_TRUE(list.getIPEnabled(cf("OFFICE-PRINTER")));
    EXPECT_EQ(text(list.Find(cf("Lab"))), "lab-server.example");
    EXPECT_FALSE(list.getIPEnabled(cf("Lab")));

    CString name("OFFICE-PRINTER"), address("print.example.com");
    // A name already listed in any case updates that triple's address and switch in place and
    // keeps the stored spelling, as the saved elements at indexes 0 to 2 show.
    EXPECT_TRUE(list.Add(&name, &address, false));
    EXPECT_EQ(text(list.Find(cf("Office-Printer"))), "print.example.com");
    EXPECT_TRUE(list.Save());
  }
  struct stat info;
  ASSERT_EQ(stat(file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "the user's data: private, even where the file was not";
  CFArrayRef saved = readBack();
  ASSERT_NE(saved, nullptr);
  ASSERT_EQ(CFArrayGetCount(saved), 6) << "replaced in place, nothing appended";
  EXPECT_EQ(text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(saved, 0))), "Office-Printer");
  EXPECT_EQ(text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(saved, 1))), "print.example.com");
  EXPECT_EQ(CFArrayGetValueAtIndex(saved, 2), kCFBooleanFalse);
  EXPECT_EQ(text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(saved, 3))), "Lab");
}

TEST_F(PrinterList, NewPrintersAreAppendedAndSavedInOrder) {
  {
    VEKMeltrinPrinterPList list;
    CString first("First"), second("Second"), address1("10.1.1.1"), address2("host-2");
    EXPECT_TRUE(list.Add(&first, &address1, true));
    EXPECT_TRUE(list.Add(&second, &address2, false));
    EXPECT_TRUE(list.Save()) << "the preferences folder is made when missing";
  }
  struct stat info;
  ASSERT_EQ(stat(folder().c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  ASSERT_EQ(stat(file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_NE(readFile().find("<string>First</string>"), std::string::npos) << "an XML property list";

  VEKMeltrinPrinterPList again;
  EXPECT_EQ(text(again.Find(cf("first"))), "10.1.1.1");
  EXPECT_TRUE(again.getIPEnabled(cf("First")));
  EXPECT_EQ(text(again.Find(cf("Second"))), "host-2");
  EXPECT_FALSE(again.getIPEnabled(cf("Second")));
}

TEST_F(PrinterList, EachListReadsTheFileOnceAtConstruction) {
  // Built while the file is still missing; it never sees the entry saved by writer below.
  VEKMeltrinPrinterPList before;
  {
    VEKMeltrinPrinterPList writer;
    CString name("Office"), address("10.0.0.9");
    ASSERT_TRUE(writer.Add(&name, &address, false));
    ASSERT_TRUE(writer.Save());
  }
  EXPECT_EQ(before.Find(cf("Office")), nullptr);
  VEKMeltrinPrinterPList after;
  EXPECT_EQ(text(after.Find(cf("Office"))), "10.0.0.9");
}

TEST_F(PrinterList, AnIncompleteTripleIsNeverFoundAndDoesNotShiftANewEntry) {
  // Seven elements: the two triples and a name with no address or switch after it.
  writeArray(std::string(kTwoPrinters) + "<string>Lonely</string>\n");
  {
    VEKMeltrinPrinterPList list;
    bool found = true;
    EXPECT_GE(list.Exists(cf("Lonely"), found), 7) << "not found: at or past the end of the 7 elements";
    EXPECT_FALSE(found);
    EXPECT_EQ(list.Find(cf("Lonely")), nullptr);

    CString name("New"), address("10.2.2.2");
    // Read back by a fresh list, New must still pair with its own address and switch, and Lab must
    // keep its address.
    EXPECT_TRUE(list.Add(&name, &address, true));
    EXPECT_TRUE(list.Save());
  }
  VEKMeltrinPrinterPList again;
  EXPECT_EQ(text(again.Find(cf("New"))), "10.2.2.2");
  EXPECT_TRUE(again.getIPEnabled(cf("New")));
  EXPECT_EQ(text(again.Find(cf("Lab"))), "lab-server.example");
}

TEST_F(PrinterList, ElementsOfTheWrongKindAreNeverTaken) {
  // Each triple has one element of the wrong kind: the name, the address or the switch.
  writeArray(
      "<integer>7</integer><string>10.0.0.1</string><true/>\n"      // a name that is a number
      "<string>NoAddress</string><integer>5</integer><true/>\n"      // an address that is a number
      "<string>NoSwitch</string><string>10.0.0.3</string><string>yes</string>\n");
  VEKMeltrinPrinterPList list;
  bool found = true;
  // A name that is an integer is never matched, even against its own digits.
  list.Exists(cf("7"), found);
  EXPECT_FALSE(found);
  EXPECT_EQ(list.Find(cf("NoAddress")), nullptr);
  // The switch is still read when the address is not a string; for NoSwitch the string "yes" is
  // not a boolean and reads as false.
  EXPECT_TRUE(list.getIPEnabled(cf("NoAddress")));
  EXPECT_EQ(text(list.Find(cf("NoSwitch"))), "10.0.0.3");
  EXPECT_FALSE(list.getIPEnabled(cf("NoSwitch")));
  EXPECT_EQ(list.Find(nullptr), nullptr);
}

// A list that is there but cannot be read reads as empty, and is never
// saved over: a list of thousands of printers past the size limit would
// otherwise become the one printer just added.
TEST_F(PrinterList, UnusableFilesGiveAnEmptyListThatSaveLeavesAlone) {
  std::string printers;
  // Appends triples until the text just passes kMaxPrinterListBytes, so the last case is a valid
  // array only slightly over the limit.
  for (int i = 0; printers.size() <= size_t(kMaxPrinterListBytes); ++i)
    printers += "<string>Printer-" + std::to_string(i) + "</string><string>10.1.2.3</string><true/>\n";
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"not a property list", "garbage <<<"},
      {"empty", ""},
      {"a dictionary root", "<plist version=\"1.0\"><dict><key>a</key><string>b</string></dict></plist>"},
      {"larger than the limit", "<plist version=\"1.0\"><array>" + printers + "</array></plist>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeRaw(c.bytes);
    {
      VEKMeltrinPrinterPList list;
      EXPECT_TRUE(list.IsValid());
      EXPECT_EQ(list.Find(cf("Printer-0")), nullptr);
      CString name("Office"), address("10.0.0.7");
      EXPECT_TRUE(list.Add(&name, &address, false));
      // The list remembers that the file was there but unusable, so Save refuses even after a
      // successful Add.
      EXPECT_FALSE(list.Save());
    }
    EXPECT_TRUE(readFile() == c.bytes) << "the file stays as it was";
  }
  // Once the file is gone the same steps succeed, so the refusal comes from the unusable file and
  // not from the entry.
  std::filesystem::remove(file());
  VEKMeltrinPrinterPList list;
  CString name("Office"), address("10.0.0.7");
  ASSERT_TRUE(list.Add(&name, &address, false));
  EXPECT_TRUE(list.Save()) << "a missing file is made";
}

// A FIFO where the list should be: reading it neither blocks nor lets Save
// replace it.
TEST_F(PrinterList, AFifoAtThePathIsNotWaitedOn) {
  std::filesystem::create_directories(folder());
  // The FIFO takes the list's path, inside a preferences folder made first.
  FifoWatch fifo(file());
  ASSERT_TRUE(fifo.Made());
  {
    VEKMeltrinPrinterPList list;
    EXPECT_TRUE(list.IsValid());
    CString name("Office"), address("10.0.0.7");
    ASSERT_TRUE(list.Add(&name, &address, false));
    EXPECT_FALSE(list.Save());
  }
  EXPECT_FALSE(fifo.Finish()) << "the list waited for a writer";
  // The FIFO must still be at the path and not replaced by a regular file.
  EXPECT_TRUE(std::filesystem::is_fifo(file()));
}

TEST_F(PrinterList, SwitchesChangeOnlyListedPrinters) {
  writeArray(kTwoPrinters);
  VEKMeltrinPrinterPList list;
  // Names that are not listed are refused and not added: the count stays six.
  EXPECT_FALSE(list.setIPEnabled(cf("Elsewhere"), true));
  bool found = true;
  EXPECT_EQ(list.Exists(cf("Elsewhere"), found), 6) << "nothing added";
  // Matching ignores case here too.
  EXPECT_TRUE(list.setIPEnabled(cf("lab"), true));
  EXPECT_TRUE(list.getIPEnabled(cf("Lab")));
  EXPECT_TRUE(list.setIPEnabled(cf("Office-Printer"), false));
  EXPECT_FALSE(list.getIPEnabled(cf("Office-Printer")));
}

TEST_F(PrinterList, AddRefusesMissingTexts) {
  VEKMeltrinPrinterPList list;
  // A default-constructed CString counts as missing text, the same as a null pointer.
  CString name("Office"), address("10.0.0.1"), none;
  EXPECT_FALSE(list.Add(nullptr, &address, false));
  EXPECT_FALSE(list.Add(&name, nullptr, false));
  EXPECT_FALSE(list.Add(&none, &address, false));
  EXPECT_FALSE(list.Add(&name, &none, false));
  bool found = true;
  EXPECT_EQ(list.Exists(cf("Office"), found), 0);
  CString invalid("\xff\xfe");
  // Text that cannot become a UTF-8 CFString is refused like missing text.
  EXPECT_FALSE(list.Add(&invalid, &address, false)) << "not UTF-8";
}

TEST_F(PrinterList, SaveReportsAFileItCannotWrite) {
  // "Library" is a file: neither the folder nor the list can be made.
  std::ofstream(home_.path() + "/Library") << "in the way";
  VEKMeltrinPrinterPList list;
  CString name("Office"), address("10.0.0.1");
  ASSERT_TRUE(list.Add(&name, &address, false));
  EXPECT_FALSE(list.Save());
  // After a failed Save, GetError holds a nonzero code.
  EXPECT_NE(list.GetError(), 0);
}

TEST(CurrentPrinterName, IsTheSessionsPrinter) {
  // A session named for a printer gives that name; a session with no printer and a null session
  // both give null.
  TestPrintSession session("Office Laser");
  EXPECT_EQ(text(GetCurrentPrinterName(session)), "Office Laser");
  TestPrintSession none;
  EXPECT_EQ(GetCurrentPrinterName(none), nullptr);
  EXPECT_EQ(GetCurrentPrinterName(nullptr), nullptr);
}

}  // namespace
