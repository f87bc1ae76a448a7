// The injection file format and VEKJobTicket's collecting and saving of
// fragments through the print-settings ticket.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ppd/PPDXSpecialOption.h"
#include "ppd_model_util.h"
#include "print_session.h"
#include "../support/temp_folder.h"
#include "ticket/VEKJobTicket.h"

namespace {

// Ticket key under which VEKJobTicket::Save stores the path of the file it wrote; StoredPath reads
// it back and the item-dictionary check in the first TEST_F looks it up under this key.
constexpr char kDataKey[] = "VEK.PSData.com.example.pane";
constexpr char kClient[] = "com.example.pane";

// Reads the whole file as raw bytes, so a missing or empty file yields an empty string rather than
// an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The caller owns the returned data and must CFRelease it; the bytes are copied without a
// terminating zero.
CFDataRef MakeData(const std::string& text) {
  return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()), CFIndex(text.size()));
}

// Converts through a 2048-byte stack buffer, so a null string, or one whose UTF-8 form does not
// fit, comes back as "".
std::string Text(CFStringRef string) {
  char buffer[2048];
  return string && CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8)
             ? buffer
             : "";
}

// Lets string literals be handed to the byte-pointer parameters of AppendInjectionPair and
// VEKJobTicket::Add, so those calls must only read through it.
unsigned char* Bytes(const char* text) {
  return reinterpret_cast<unsigned char*>(const_cast<char*>(text));
}

// Exact bytes CreateInjectionFileData must produce for the two fragments the tests add: a
// one-array XML property list alternating an integer site and a data fragment, in add order, with
// each base64 text on a tab-indented line.
const char kTwoFragmentsFile[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n"
    "<array>\n"
    "\t<integer>30</integer>\n"
    "\t<data>\n"
    "\tJSVOb3RlOiBoaQo=\n"
    "\t</data>\n"
    "\t<integer>-9</integer>\n"
    "\t<data>\n"
    "\tKlFXQ29sb3JNb2Rl\n"
    "\t</data>\n"
    "</array>\n"
    "</plist>\n";

// Members are built in declaration order, so session exists before settings wraps its
// print-settings ticket; the tests that change TMPDIR set it back to folder.path(), where the
// other tests expect saved files.
class VEKJobTicketTest : public ::testing::Test {
 protected:
  VEKJobTicketTest()
      : session("P", "/p.ppd"),
        settings(session),
        dataKey(CFStringCreateWithCString(nullptr, kDataKey, kCFStringEncodingUTF8)),
        client(CFStringCreateWithCString(nullptr, kClient, kCFStringEncodingUTF8)) {}
  // Balances the two CFStringCreateWithCString calls in the constructor.
  ~VEKJobTicketTest() override {
    CFRelease(dataKey);
    CFRelease(client);
  }

  // The path stored under the data key, "" when there is none.
  std::string StoredPath() {
    CFStringRef path = nullptr;
    // Any failure, including an absent key, is reported as "" so callers can test for removal with
    // a plain comparison.
    if (PMTicketGetCFString(session.Settings(), kPMTopLevel, kPMTopLevel, dataKey, &path) != noErr)
      return "";
    return Text(path);
  }
  // Leaves an unlocked item, as an earlier job would, so Save and Invalidate may replace or remove
  // it; the ASSERT here ends only this helper, not the calling test.
  void StoreStalePath() {
    ASSERT_EQ(settings.Set(client, dataKey, CFSTR("/tmp/Torvo.temp1"), 0), noErr);
  }

  TempFolder folder;
  TestPrintSession session;
  PrintSettingsTicket settings;
  CFStringRef dataKey;
  CFStringRef client;
};

}  // namespace

TEST(InjectionFile, WritesThePairsAsAnXMLPropertyListAndReadsThemBack) {
  CFMutableArrayRef pairs = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  // 11 and 12 are the lengths of the literals without their terminating zero: "%%Note: hi\n" has
  // 11 characters and "*QWColorMode" has 12.
  ASSERT_TRUE(AppendInjectionPair(pairs, kInjectSiteJobComment, Bytes("%%Note: hi\n"), 11));
  ASSERT_TRUE(AppendInjectionPair(pairs, kInjectSiteSuppressFeature, Bytes("*QWColorMode"), 12));
  CFDataRef file = CreateInjectionFileData(pairs);
  ASSERT_NE(file, nullptr);
  // A byte-for-byte comparison pins the header, indentation and line layout, not just the parsed
  // values.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(file)),
                        size_t(CFDataGetLength(file))),
            kTwoFragmentsFile);

  std::vector<InjectionEntry> entries;
  // Entries come back in file order, one per integer-and-data pair.
  ASSERT_TRUE(ReadInjectionFileData(file, entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].site, kInjectSiteJobComment);
  EXPECT_EQ(std::string(entries[0].bytes.begin(), entries[0].bytes.end()), "%%Note: hi\n");
  EXPECT_EQ(entries[1].site, kInjectSiteSuppressFeature);

  // Encoding what was decoded gives the same bytes.
  CFMutableArrayRef again = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
  // Rebuilding the file from what was decoded and comparing with CFEqual shows that nothing is
  // lost or reordered in either direction.
  for (const InjectionEntry& entry : entries)
    ASSERT_TRUE(AppendInjectionPair(again, entry.site, entry.bytes.data(),
                                    CFIndex(entry.bytes.size())));
  CFDataRef reencoded = CreateInjectionFileData(again);
  EXPECT_TRUE(CFEqual(file, reencoded));
  CFRelease(reencoded);
  CFRelease(again);
  CFRelease(file);
  CFRelease(pairs);
}

TEST(InjectionFile, MalformedFilesAreRefused) {
  // The header omits the DOCTYPE line, so the reader must accept files without it; the "<array/>"
  // case below relies on that.
  auto wrap = [](const std::string& body) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n") +
           body + "\n</plist>\n";
  };
  // Each body breaks exactly one rule; 4294967296 is 2^32, one past the largest 32-bit unsigned
  // value.
  const char* bodies[] = {
      "<dict/>",                                                       // root not an array
      "<array><integer>30</integer></array>",                          // odd count
      "<array><integer>30</integer><string>x</string></array>",        // fragment not data
      "<array><data>eA==</data><data>eA==</data></array>",             // site not a number
      "<array><real>3.5</real><data>eA==</data></array>",              // site not an integer
      "<array><integer>4294967296</integer><data>eA==</data></array>",  // site beyond 32 bits
      "<array><integer>30</integer><data>eA==</data>",                 // truncated
  };
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    CFDataRef file = MakeData(wrap(body));
    // Starting with one element shows that a refused file clears the output rather than leaving
    // earlier contents in it.
    std::vector<InjectionEntry> entries(1);
    EXPECT_FALSE(ReadInjectionFileData(file, entries));
    EXPECT_TRUE(entries.empty());
    CFRelease(file);
  }
  // An empty array is a valid file with zero fragments.
  CFDataRef empty = MakeData(wrap("<array/>"));
  std::vector<InjectionEntry> entries;
  EXPECT_TRUE(ReadInjectionFileData(empty, entries));
  EXPECT_TRUE(entries.empty());
  CFRelease(empty);
}

TEST_F(VEKJobTicketTest, SaveWritesTheFragmentsInAddOrderAndStoresThePath) {
  VEKJobTicket job(&settings, dataKey);
  ASSERT_TRUE(job.IsValid());
  ASSERT_TRUE(job.Add(kInjectSiteJobComment, Bytes("%%Note: hi\n"), 11));
  ASSERT_TRUE(job.Add(kInjectSiteSuppressFeature, Bytes("*QWColorMode"), 12));
  EXPECT_EQ(job.GetCount(), 2);
  ASSERT_TRUE(job.Save(client));

  std::string path = StoredPath();
  ASSERT_EQ(folder.Files().size(), 1u);
  EXPECT_EQ(path, folder.path() + "/" + folder.Files()[0]);
  // rfind with position 0 matches only at the start, so this checks the name begins with the
  // prefix.
  EXPECT_EQ(folder.Files()[0].rfind("Torvo.temp", 0), 0u);
  EXPECT_EQ(ReadFile(path), kTwoFragmentsFile);
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // Only the permission bits are compared: owner read and write, nothing for group or others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // The item belongs to the client and is not locked.
  CFDictionaryRef form = nullptr;
  // The ticket's dictionary form exposes each item's owning client and lock flag under "Items".
  ASSERT_EQ(PMTicketCopyDictionary(session.Settings(), &form), noErr);
  auto items = CFDictionaryRef(CFDictionaryGetValue(form, CFSTR("Items")));
  auto entry = CFDictionaryRef(CFDictionaryGetValue(items, dataKey));
  EXPECT_EQ(Text(CFStringRef(CFDictionaryGetValue(entry, CFSTR("Client")))), kClient);
  EXPECT_EQ(CFDictionaryGetValue(entry, CFSTR("Locked")), kCFBooleanFalse);
  CFRelease(form);
}

// The file is made once, exclusively, and written through the descriptor
// that made it: no second file, no rename over it, so nothing that appears
// at its path meanwhile is written to or lends it its mode.
TEST_F(VEKJobTicketTest, TheFileIsWrittenOnceThroughTheDescriptorThatMadeIt) {
  // Non-blocking, so the read loop ends when the event queue is drained instead of waiting for
  // more.
  int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // A second file, a rename into place or a write after close would each add events beyond the
  // expected pair.
  ASSERT_GE(inotify_add_watch(watch, folder.path().c_str(), IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE),
            0);
  VEKJobTicket job(&settings, dataKey);
  ASSERT_TRUE(job.Add(kInjectSiteJobComment, Bytes("%%Note: hi\n"), 11));
  ASSERT_TRUE(job.Save(client));
  std::vector<std::pair<uint32_t, std::string>> events;
  // Alignment allows the reinterpret_cast of each record to inotify_event.
  alignas(inotify_event) char buffer[4096];
  for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
    for (char* p = buffer; p < buffer + n;) {
      auto* e = reinterpret_cast<inotify_event*>(p);
      events.emplace_back(e->mask, e->len > 0 ? e->name : "");
      // Each record is the fixed header followed by e->len bytes of padded name, so that is the
      // step to the next record.
      p += sizeof(inotify_event) + e->len;
    }
  }
  close(watch);
  // Drops the folder path and its slash to leave the bare file name the events report.
  const std::string name = StoredPath().substr(folder.path().size() + 1);
  const std::vector<std::pair<uint32_t, std::string>> expected = {{IN_CREATE, name}, {IN_CLOSE_WRITE, name}};
  EXPECT_EQ(events, expected);
  EXPECT_EQ(folder.Files(), std::vector<std::string>{name});
}

// A temporary folder that others may write (without the sticky bit) is
// passed over for the system's.
TEST_F(VEKJobTicketTest, AFolderOthersMayWriteIsPassedOver) {
  std::string open = folder.path() + "/open";
  // The directory is made 0700 and then changed with chmod because the umask could clear bits
  // requested in mkdir.
  ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
  ASSERT_EQ(chmod(open.c_str(), 0777), 0);
  setenv("TMPDIR", open.c_str(), 1);
  VEKJobTicket job(&settings, dataKey);
  ASSERT_TRUE(job.Add(kInjectSiteJobNote, Bytes("a"), 1));
  EXPECT_TRUE(job.Save(client));
  // TMPDIR is set back before the checks so later tests write into the fixture's folder.
  setenv("TMPDIR", folder.path().c_str(), 1);
  std::string path = StoredPath();
  EXPECT_EQ(path.rfind("/tmp/Torvo.temp", 0), 0u) << path;
  EXPECT_TRUE(std::filesystem::is_empty(open));
  // The fallback file lies outside the TempFolder, so it has to be removed here.
  unlink(path.c_str());
}

TEST_F(VEKJobTicketTest, SecondSaveWithoutNewFragmentsWritesNothing) {
  VEKJobTicket job(&settings, dataKey);
  ASSERT_TRUE(job.Add(kInjectSiteJobNote, Bytes("a"), 1));
  ASSERT_TRUE(job.Save(client));
  std::string first = StoredPath();
  // Returns true while writing nothing: no new file, and the stored path is unchanged.
  EXPECT_TRUE(job.Save(client));
  EXPECT_EQ(folder.Files().size(), 1u);
  EXPECT_EQ(StoredPath(), first);

  // A new fragment makes a new file with both, and the item follows it.
  ASSERT_TRUE(job.Add(kInjectSiteJobNote, Bytes("b"), 1));
  ASSERT_TRUE(job.Save(client));
  // The first file stays on disk; only the item moves to the new one.
  EXPECT_EQ(folder.Files().size(), 2u);
  EXPECT_NE(StoredPath(), first);
  std::vector<InjectionEntry> entries;
  CFDataRef file = MakeData(ReadFile(StoredPath()));
  ASSERT_TRUE(ReadInjectionFileData(file, entries));
  EXPECT_EQ(entries.size(), 2u);
  CFRelease(file);
}

TEST_F(VEKJobTicketTest, SaveWithNothingToWriteRemovesAnEarlierJobsItem) {
  StoreStalePath();
  VEKJobTicket job(&settings, dataKey);
  // A zero length is accepted but adds no fragment, so Save has nothing to write and removes the
  // stale item.
  EXPECT_TRUE(job.Add(kInjectSiteJobNote, Bytes("ignored"), 0));  // zero length: nothing added
  EXPECT_EQ(job.GetCount(), 0);
  EXPECT_TRUE(job.Save(client));
  EXPECT_TRUE(folder.Files().empty());
  EXPECT_EQ(StoredPath(), "");
}

TEST_F(VEKJobTicketTest, SaveReplacesAnItemWhoseFileIsGone) {
  // The stale path names a file that does not exist, yet Save overwrites the item with its new
  // file's path.
  StoreStalePath();  // a path the pipeline has already removed
  VEKJobTicket job(&settings, dataKey);
  ASSERT_TRUE(job.Add(kInjectSiteFeature, Bytes("x"), 1));
  ASSERT_TRUE(job.Save(client));
  EXPECT_EQ(StoredPath().rfind(folder.path(), 0), 0u);
}

TEST_F(VEKJobTicketTest, FailedSaveRemovesTheItemAndReportsTheFailure) {
  // No client identifier.
  {
    StoreStalePath();
    VEKJobTicket job(&settings, dataKey);
    ASSERT_TRUE(job.Add(kInjectSiteFeature, Bytes("x"), 1));
    EXPECT_FALSE(job.Save(nullptr));
    EXPECT_EQ(StoredPath(), "");
  }
  // No file can be made: the temporary folder's path leaves no room for a name.
  {
    StoreStalePath();
    // Builds a directory chain of about 1000 characters. Each step adds a slash and at most 200
    // characters: from a 30-character folder path the lengths run 231, 432, 633, 834, and then 834
    // + 1 + 171 = 1006 ends the loop, every component staying under the 255-byte name limit.
    std::string deep = folder.path();
    while (deep.size() < 1000) {
      deep += "/" + std::string(std::min<size_t>(200, 1005 - deep.size()), 'd');
      ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    }
    setenv("TMPDIR", deep.c_str(), 1);
    VEKJobTicket job(&settings, dataKey);
    ASSERT_TRUE(job.Add(kInjectSiteFeature, Bytes("x"), 1));
    EXPECT_FALSE(job.Save(client));
    // Failing to make the file is reported as memFullErr, and the stale item is still removed.
    EXPECT_EQ(job.GetStatus(), memFullErr);
    EXPECT_EQ(StoredPath(), "");
    // The failure is not retried without a new fragment.
    EXPECT_TRUE(job.Save(client));
    setenv("TMPDIR", folder.path().c_str(), 1);
  }
  // The ticket refuses the item: the file is not left behind.
  {
    // The last argument 1 locks the item, so Save's overwrite is refused with kPMLockIgnored and
    // the file it made is removed again.
    ASSERT_EQ(settings.Set(client, dataKey, CFSTR("/locked"), 1), noErr);
    VEKJobTicket job(&settings, dataKey);
    ASSERT_TRUE(job.Add(kInjectSiteFeature, Bytes("x"), 1));
    size_t before = folder.Files().size();
    EXPECT_FALSE(job.Save(client));
    EXPECT_EQ(job.GetStatus(), kPMLockIgnored);
    EXPECT_EQ(folder.Files().size(), before);
  }
}

TEST_F(VEKJobTicketTest, InvalidateRemovesTheDataKeyItemWhateverTheArgument) {
  // The argument is ignored: a matching client, another string and null all remove the item.
  for (CFStringRef argument : {client, CFSTR("something else"), CFStringRef(nullptr)}) {
    StoreStalePath();
    VEKJobTicket job(&settings, dataKey);
    EXPECT_TRUE(job.Invalidate(argument));
    EXPECT_EQ(job.GetStatus(), noErr);
    EXPECT_EQ(StoredPath(), "");
  }
  VEKJobTicket job(&settings, dataKey);
  // Invalidate returns true even when nothing was removed, and the status reports kPMKeyNotFound.
  EXPECT_TRUE(job.Invalidate(client));  // nothing to remove: still true
  EXPECT_EQ(job.GetStatus(), kPMKeyNotFound);
}

TEST_F(VEKJobTicketTest, ValidityNeedsWrapperAndKey) {
  EXPECT_FALSE(VEKJobTicket(nullptr, dataKey).IsValid());
  EXPECT_FALSE(VEKJobTicket(&settings, nullptr).IsValid());
  VEKJobTicket noWrapper(nullptr, dataKey);
  // Add works without a wrapper; only Save, which needs the ticket, fails.
  ASSERT_TRUE(noWrapper.Add(kInjectSiteFeature, Bytes("x"), 1));
  EXPECT_FALSE(noWrapper.Save(client));
}

TEST_F(VEKJobTicketTest, CreateStartsAnEmptyListThatSavesLikeANewOne) {
  VEKJobTicket job(&settings, dataKey);
  ASSERT_TRUE(job.Add(kInjectSiteJobNote, Bytes("a"), 1));
  ASSERT_TRUE(job.Save(client));
  // Create empties the fragment list, so the next Save behaves as one with nothing to write and
  // removes the item.
  EXPECT_EQ(job.Create(), noErr);
  EXPECT_EQ(job.GetCount(), 0);
  EXPECT_TRUE(job.Save(client));
  EXPECT_EQ(StoredPath(), "");
}

TEST_F(VEKJobTicketTest, AddOfAControlAddsItsPostScriptWhole) {
  // Sizes on both sides of the local rendering buffer.
  for (size_t size : {size_t(10), size_t(1024), size_t(2000)}) {
    SCOPED_TRACE(size);
    std::string code(size, 'p');
    // Braces at both ends make a cut at either end of the rendered PostScript change the compared
    // string.
    code[0] = '{';
    code[size - 1] = '}';
    PointerList flags;
    PPDXSpecialOption option("*QWSpecial", "Special", flags, "v", ppdtest::Block(code),
                             int32_t(size), true);
    VEKJobTicket job(&settings, dataKey);
    ASSERT_TRUE(job.Add(kInjectSiteFeature, &option));
    EXPECT_EQ(job.GetCount(), 1);
    ASSERT_TRUE(job.Save(client));
    std::vector<InjectionEntry> entries;
    CFDataRef file = MakeData(ReadFile(StoredPath()));
    ASSERT_TRUE(ReadInjectionFileData(file, entries));
    CFRelease(file);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].site, kInjectSiteFeature);
    EXPECT_EQ(std::string(entries[0].bytes.begin(), entries[0].bytes.end()), code);
  }
}

TEST_F(VEKJobTicketTest, AddOfAControlWithoutPostScriptAddsNothing) {
  PointerList flags;
  PPDXSpecialOption empty("*QWSpecial", "Special", flags, "v", nullptr, 0, true);
  VEKJobTicket job(&settings, dataKey);
  // A control with no PostScript is accepted but adds nothing, while a null control is refused.
  EXPECT_TRUE(job.Add(kInjectSiteFeature, &empty));
  EXPECT_EQ(job.GetCount(), 0);
  EXPECT_FALSE(job.Add(kInjectSiteFeature, static_cast<PPDXControl*>(nullptr)));
}
