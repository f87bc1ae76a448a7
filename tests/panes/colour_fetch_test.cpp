// The colour items' fetch: its worker, its generations and the progress
// handler that shows it in the pane's window.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../platform/ui_test_util.h"
#include "ExpertColorFeatures.h"
#include "PigmoraErrors.h"
#include "PigmoraProgressHandler.h"
#include "colour_test_util.h"
#include "ppd/VEKPPD.h"
#include "threads/BackgroundQuery.h"

namespace {

using namespace colour_test;
using namespace std::chrono_literals;

// Two options for a pop-up that acts as a switch; the fixture's *QWPureBlack and the three-item
// walk below both use it.
const std::vector<Option> kOnOff = {{"On", "On", "/x true def"}, {"Off", "Off", "/x false def"}};

// One posted event: its class, its command (attributes and id), its
// progress and error codes and its generation.
struct Posted {
  // The attributes and command come from the event's HICommand, and code and error from the
  // progress parameters. In TheEventsCarryTheirCodes the attributes are 100, 102, 101 and 103 for
  // start, update, end and error.
  UInt32 eventClass, attributes, command, code, error, generation;
};

// Each Posted starts at zero, and so does the HICommand, before its parameters are read. An event
// that carries only some parameters leaves the others at 0 in this test's tables.
std::vector<Posted> PostedEventsOf(UInt32 eventClass) {
  std::vector<Posted> out;
  for (EventRef event : headless::PostedEvents()) {
    if (GetEventClass(event) != eventClass) continue;
    Posted p{eventClass, 0, 0, 0, 0, GetEventQueryGeneration(event)};
    HICommand command{};
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
    p.attributes = command.attributes;
    p.command = command.commandID;
    GetEventParameter(event, kEventParamProgressCode, typeUInt32, nullptr, sizeof p.code, nullptr, &p.code);
    GetEventParameter(event, kEventParamProgressError, typeUInt32, nullptr, sizeof p.error, nullptr, &p.error);
    out.push_back(p);
  }
  return out;
}

// Polls every millisecond, for up to 30 seconds, until no released VEKThread worker is still
// running, then checks that the count is 0. TearDown calls it, so a worker let go by a test (as
// when features are deleted mid-fetch) has ended before the fixture's model goes away.
void AwaitReleasedWorkers() {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (VEKThread::releasedRunning() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(1ms);
  EXPECT_EQ(VEKThread::releasedRunning(), 0);
}

class ColourFetch : public ::testing::Test {
 protected:
  void SetUp() override {
    ColourBundle();
    // Two expert items, in this order: *QWRGBSep and *QWPureBlack. The tests below expect a Count
    // of 2 and these keywords.
    model = models.Parse(ColourPPD(ColorMode() +
                                   PopupDecl("*QWRGBSep", "Separation", {{"Output", "Output", ""}}, "Output") +
                                   PopupDecl("*QWPureBlack", "Black", kOnOff, "On")));
    ASSERT_TRUE(model->IsValidPPD());
  }
  void TearDown() override { AwaitReleasedWorkers(); }
  Models models;
  Document model;
};

TEST_F(ColourFetch, TheFirstBuildReadsThePPDAtOnce) {
  // The constructor reads the PPD at once. It is not fetching, it lists the items in PPD order
  // with no error, and its generation is 0 because no async fetch has started.
  ExpertColorFeatures features(model.get(), false, nullptr, true, true, nullptr);
  EXPECT_FALSE(features.isFetching());
  ASSERT_NE(features.getExpertColorFeatures(), nullptr);
  EXPECT_EQ(Keywords(*features.getExpertColorFeatures()), (std::vector<std::string>{"*QWRGBSep", "*QWPureBlack"}));
  EXPECT_EQ(features.getPigmoraErr(), 0u);
  EXPECT_EQ(features.currentFetch(), 0u);
}

TEST_F(ColourFetch, AModelWithoutExpertItemsHasNoItems) {
  Document plain = models.Parse(ColourPPD(ColorMode()));
  ExpertColorFeatures features(plain.get(), false, nullptr, true, true, nullptr);
  // With only ColorMode there is no expert item, so the error is kPigmoraNotSupportedErr and both
  // lists are null. A null model gives kPigmoraPPDInitErr instead.
  EXPECT_EQ(features.getPigmoraErr(), uint32_t(kPigmoraNotSupportedErr));
  EXPECT_EQ(features.getExpertColorFeatures(), nullptr);
  EXPECT_EQ(features.getPigmoraPaneFeatures(), nullptr);
  ExpertColorFeatures none(nullptr, false, nullptr, true, true, nullptr);
  EXPECT_EQ(none.getPigmoraErr(), uint32_t(kPigmoraPPDInitErr));
}

TEST_F(ColourFetch, AFetchFromThePPDPostsOnlyItsCompletion) {
  TestWindow window;
  PigmoraProgressHandler handler(window, nullptr);
  ExpertColorFeatures features(model.get(), false, nullptr, true, true, nullptr);
  // Events from the constructor are cleared, so the counts below cover this fetch alone.
  headless::ClearPostedEvents();
  ASSERT_EQ(features.getExpertColorFeaturesAsync(&handler), noErr);
  // A fetch from the PPD may have ended already; one that runs shows no
  // items (a held fetch shows it in the server tests).
  if (features.getExpertColorFeatures() != nullptr) {
    EXPECT_FALSE(features.isFetching());
  }
  // An async fetch takes a nonzero generation and hands it to its handler too. The next fetch
  // below takes generation + 1.
  const UInt32 generation = features.currentFetch();
  EXPECT_NE(generation, 0u);
  EXPECT_EQ(handler.generation(), generation);
  features.WaitForFetch();
  EXPECT_FALSE(features.isFetching());
  ASSERT_NE(features.getExpertColorFeatures(), nullptr);
  EXPECT_EQ(features.getExpertColorFeatures()->Count(), 2);
  EXPECT_EQ(features.currentFetch(), generation) << "a fetch that ended stays current";
  // A fetch from the PPD posts exactly one command event, kCmdGotData, stamped with its
  // generation, and no event of the progress class.
  const std::vector<Posted> events = PostedEventsOf(kEventClassCommand);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].command, kCmdGotData.commandID);
  EXPECT_EQ(events[0].generation, generation);
  EXPECT_TRUE(PostedEventsOf(kPigmoraProgressEventClass).empty());
  EXPECT_TRUE(features.isCurrentEvent(headless::PostedEvents().back()));

  // The next fetch makes the first one's events stale.
  ASSERT_EQ(features.getExpertColorFeaturesAsync(nullptr), noErr);
  EXPECT_EQ(features.currentFetch(), generation + 1);
  EXPECT_FALSE(features.isCurrentEvent(headless::PostedEvents().front()));
  features.WaitForFetch();
  // Cancelling resets the generation to 0 in both the features and the handler, and keeps the
  // items of a fetch that has already ended.
  features.cancelExpertColorFeaturesAsync();
  EXPECT_EQ(features.currentFetch(), 0u);
  EXPECT_EQ(handler.generation(), 0u);
  EXPECT_NE(features.getExpertColorFeatures(), nullptr) << "a fetch that had ended keeps its items";
}

// The pane reads the items when the completion event comes, and the worker
// that posted it may not have ended by then: the items are there all the
// same.
TEST_F(ColourFetch, TheItemsAreThereOnceTheCompletionIsPosted) {
  TestWindow window;
  PigmoraProgressHandler handler(window, nullptr);
  ExpertColorFeatures features(model.get(), false, nullptr, true, true, nullptr);
  // Fifty rounds give the race between posting the completion and the worker's end many chances to
  // show. Each round spins, without sleeping, for up to 30 seconds until the command event
  // appears, then checks the items at once.
  for (int round = 0; round < 50; ++round) {
    headless::ClearPostedEvents();
    ASSERT_EQ(features.getExpertColorFeaturesAsync(&handler), noErr);
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (PostedEventsOf(kEventClassCommand).empty() && std::chrono::steady_clock::now() < deadline) {
    }
    ASSERT_FALSE(PostedEventsOf(kEventClassCommand).empty());
    EXPECT_FALSE(features.isFetching()) << "round " << round;
    ASSERT_NE(features.getExpertColorFeatures(), nullptr) << "round " << round;
    EXPECT_EQ(features.getExpertColorFeatures()->Count(), 2);
    EXPECT_EQ(features.getPigmoraErr(), 0u);
  }
  // Waits for the last round's worker before the features go out of scope.
  features.WaitForFetch();
}

TEST_F(ColourFetch, DeletingTheItemsWhileAFetchRunsStopsIt) {
  TestWindow window;
  PigmoraProgressHandler handler(window, nullptr);
  // Each features object is destroyed right after its fetch starts. The handler's generation is 0
  // at the end, and TearDown waits for the workers released this way.
  for (int i = 0; i < 20; ++i) {
    auto features = std::make_unique<ExpertColorFeatures>(model.get(), false, nullptr, true, true, nullptr);
    features->getExpertColorFeaturesAsync(&handler);
    features.reset();
  }
  EXPECT_EQ(handler.generation(), 0u);
}

TEST_F(ColourFetch, TheExpertWalkHandsEachItemOutOnce) {
  // *QWSpotColors has an empty default, so nothing is selected on it. The walk must pass over it
  // between the other two items.
  Document three = models.Parse(ColourPPD(
      ColorMode() + PopupDecl("*QWRGBSep", "Separation", {{"Output", "Output", "/S def"}}, "Output") +
      PopupDecl("*QWSpotColors", "Spot", {{"On", "On", ""}}, "") + PopupDecl("*QWPureBlack", "Black", kOnOff, "On")));
  ExpertColorFeatures features(three.get(), false, nullptr, true, true, nullptr);
  PigmoraItemList* list = features.getExpertColorFeatures();
  ASSERT_NE(list, nullptr);
  // Traced here: a call with false and no buffer returns minus the size of the next item's
  // PostScript and leaves the cursor where it is. A call with true writes or sizes that item and
  // moves the cursor onto it. An item with nothing selected gives 0, and the cursor moves onto it
  // anyway.
  const int32_t first = features.getPostscriptFeatureData(nullptr, 0, false);
  EXPECT_LT(first, 0);
  EXPECT_EQ(features.CurrentExpertColorItem(), nullptr) << "a size query leaves the cursor before the item";
  std::string bytes(size_t(-first), '\0');
  EXPECT_EQ(features.getPostscriptFeatureData(reinterpret_cast<unsigned char*>(bytes.data()), -first, true), -first);
  EXPECT_EQ(bytes, "%%BeginFeature: *QWRGBSep Output\n/S def\n%%EndFeature\n");
  EXPECT_EQ(features.CurrentExpertColorItem(), list->firstItem());
  // The spot colours have nothing selected: 0 with the cursor on them.
  EXPECT_EQ(features.getPostscriptFeatureData(nullptr, 0, false), 0);
  EXPECT_EQ(features.CurrentExpertColorItem(), list->firstItem()->next());
  EXPECT_LT(features.getPostscriptFeatureData(nullptr, 0, true), 0);
  EXPECT_EQ(features.getPostscriptFeatureData(nullptr, 0, false), 0);
  EXPECT_EQ(features.CurrentExpertColorItem(), nullptr) << "the walk is over";
  // Once the walk is over, getCurrentExpertColorItem starts again from the first item.
  // resetFeatures leaves no cursor, and after it a size query gives 0.
  EXPECT_EQ(features.getCurrentExpertColorItem(), list->firstItem()) << "the next walk starts again";
  EXPECT_EQ(features.PrevItem(), nullptr);
  EXPECT_EQ(features.NextExpertColorItem(), nullptr);
  features.FirstExpertColorItem();
  features.resetFeatures();
  EXPECT_EQ(features.CurrentExpertColorItem(), nullptr);
  EXPECT_EQ(features.getPostscriptFeatureData(nullptr, 0, false), 0);
}

// The window of the pane, with the place of the chasing arrows.
class ProgressWindow {
 public:
  // The handler finds the arrows' place by kChasingArrowCtrlID. In TheEventsCarryTheirCodes a
  // window without this user pane gives arrows() null.
  ProgressWindow() : window(400, 200) {
    Rect bounds = rect(10, 10, 30, 300);
    EXPECT_EQ(CreateUserPaneControl(window, &bounds, 0, &place), noErr);
    SetControlID(place, &kChasingArrowCtrlID);
  }
  TestWindow window;
  ControlRef place = nullptr;
};

std::string Caption(PigmoraProgressHandler& handler) {
  return handler.arrows() && handler.arrows()->caption() ? headless::StateOf(handler.arrows()->caption()).text
                                                         : "<none>";
}
bool Shown(PigmoraProgressHandler& handler) {
  return handler.arrows() && headless::StateOf(handler.arrows()->arrows()).visible;
}

// The handler only acts on events posted under its own generation. The update posted while the
// generation was 8 is pumped after it is back at 7, so the caption keeps "Getting features...". An
// error records lastError and hides the arrows. endProgress hides them too, but keeps the caption
// set by startProgress.
TEST_F(ColourFetch, TheHandlerShowsTheProgressOfItsFetch) {
  ProgressWindow pane;
  PigmoraProgressHandler handler(pane.window, nullptr);
  ASSERT_NE(handler.arrows(), nullptr);
  EXPECT_FALSE(Shown(handler));
  handler.setGeneration(7);
  handler.startProgress(kProgressProcessingData, nullptr, 0);
  headless::PumpEvents();
  EXPECT_TRUE(Shown(handler));
  EXPECT_EQ(Caption(handler), "Processing the colour settings…");
  handler.updateProgress(kProgressConnecting, nullptr, 0);
  headless::PumpEvents();
  EXPECT_EQ(Caption(handler), "Connecting to the print server…");
  handler.updateProgress(9, nullptr, 0);
  headless::PumpEvents();
  EXPECT_EQ(Caption(handler), "Getting features...");
  // Events of another fetch change nothing.
  handler.setGeneration(8);
  handler.updateProgress(kProgressGettingFeatures, nullptr, 0);
  handler.setGeneration(7);
  headless::PumpEvents();
  EXPECT_EQ(Caption(handler), "Getting features...");
  handler.reportError(kPigmoraConnErr, 0, nullptr, 0);
  EXPECT_EQ(handler.lastError(), uint32_t(kPigmoraConnErr));
  headless::PumpEvents();
  EXPECT_FALSE(Shown(handler));
  handler.startProgress(kProgressProcessingData, nullptr, 0);
  handler.endProgress(5, nullptr, 0);
  headless::PumpEvents();
  EXPECT_FALSE(Shown(handler));
  EXPECT_EQ(Caption(handler), "Processing the colour settings…");

  // reset clears the last error. After user_cancel, updateProgress answers kProgressUserCancelled.
  handler.reset();
  EXPECT_EQ(handler.lastError(), 0u);
  handler.user_cancel();
  EXPECT_EQ(handler.updateProgress(1, nullptr, 0), kProgressUserCancelled);
}

// Without a place for the arrows, events are still posted: start, update, end and error, in call
// order. Each carries generation 3, and reportError(12, 2) puts 2 in the code and 12 in the error.
// done posts one command event, 'QWFe'.
TEST_F(ColourFetch, TheEventsCarryTheirCodes) {
  TestWindow window;
  PigmoraProgressHandler handler(window, nullptr);
  EXPECT_EQ(handler.arrows(), nullptr) << "no place for the arrows";
  handler.setGeneration(3);
  handler.startProgress(4, nullptr, 0);
  handler.updateProgress(1, nullptr, 0);
  handler.endProgress(5, nullptr, 0);
  handler.reportError(12, 2, nullptr, 0);
  handler.done();
  const std::vector<Posted> progress = PostedEventsOf(kPigmoraProgressEventClass);
  ASSERT_EQ(progress.size(), 4u);
  const UInt32 expected[][3] = {{100, 4, 0}, {102, 1, 0}, {101, 5, 0}, {103, 2, 12}};
  for (size_t i = 0; i < progress.size(); ++i) {
    EXPECT_EQ(progress[i].attributes, expected[i][0]) << i;
    EXPECT_EQ(progress[i].command, kProgressCommandID) << i;
    EXPECT_EQ(progress[i].code, expected[i][1]) << i;
    EXPECT_EQ(progress[i].error, expected[i][2]) << i;
    EXPECT_EQ(progress[i].generation, 3u) << i;
  }
  const std::vector<Posted> done = PostedEventsOf(kEventClassCommand);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].command, FOUR_CHAR_CODE("QWFe"));
  headless::PumpEvents();  // handled without arrows, harmlessly

  // A handler with no window posts nothing at all.
  PigmoraProgressHandler nowhere(nullptr, nullptr);
  headless::ClearPostedEvents();
  nowhere.startProgress(4, nullptr, 0);
  nowhere.done();
  EXPECT_TRUE(headless::PostedEvents().empty());
}

}  // namespace
