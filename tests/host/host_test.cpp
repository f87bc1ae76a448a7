/*
 * Tests the host that loads a plug-in bundle and drives it through its interface, writing each
 * call's status to a stream and returning 0 on success or 1 when the path is no bundle. It checks
 * the whole transcript for the test pane, a repeat run, a missing bundle and the self-check.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "pdehost.h"

namespace {

const std::string kBundles = std::string(VEK_BINARY_DIR) + "/bundles";

TEST(Host, RunsTheTestPaneThroughItsInterface) {
  std::ostringstream out;
  EXPECT_EQ(pdehost::RunBundle(kBundles + "/TestPane.plugin", out), 0) << out.str();
  const std::string expected =
      "bundle: " + kBundles + "/TestPane.plugin\n"
      "identifier: com.vek.test.TestPane\n"
      "factory: 5D3C8A1E-7B2F-4C6D-9E0A-1F2B3C4D5E6F\n"
      "QueryInterface: 0\n"
      "Retain: 0\n"
      "GetAPIVersion: 0 (build 1.0, base 1.0)\n"
      "Prologue: 0\n"
      "  title: Test Pane\n"
      "  kind: com.vek.test.TestPane\n"
      "  creator: TEST\n"
      "  size: 300 x 120\n"
      "Terminate: 0\n"
      "Release: 0, 0\n"
      "IUnknown Release: 0\n"
      "result: ok\n";
  // Exact match, so any change to call order, wording or indentation fails here.
  EXPECT_EQ(out.str(), expected);
  // A second run in the same process loads the interface file again.
  std::ostringstream again;
  EXPECT_EQ(pdehost::RunBundle(kBundles + "/TestPane.plugin", again), 0) << again.str();
}

TEST(Host, ReportsWhatIsNotAPlugIn) {
  std::ostringstream out;
  EXPECT_EQ(pdehost::RunBundle("/nonexistent.plugin", out), 1);
  // Only this phrase is matched, so the rest of the error text may change.
  EXPECT_NE(out.str().find("error: not a bundle"), std::string::npos) << out.str();
}

TEST(Host, SelfCheck) {
  std::ostringstream out;
  EXPECT_EQ(pdehost::SelfCheck(out), 0) << out.str();
}

}  // namespace
