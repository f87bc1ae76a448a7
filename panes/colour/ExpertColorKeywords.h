// The colour keywords the plug-in knows, and their lookup.
//
// gPigmoraKeywords numbers them from 1 (index 0 is the empty text). 1 to 16
// are the expert colour keywords, the options of the expert-colour dialog:
// of these, 1 to 4 are sent to the printer as dynamic options when the
// server feeds them, and 14 to 16 are the settings of a custom RGB source.
// 17 is the colour mode; 18 to 22 are further keywords of the colour
// roll-down. Keywords are compared exactly, byte by byte.
#pragma once

#include <atomic>
#include <cstdint>

// Table indexes with a role of their own.
enum PigmoraKeywordIndex : int16_t {
  kPigmoraNoKeyword = -1,
  kRGBOverrideIndex = 1,    // "*QWRGBOverride": the RGB source
  kColorRendDictIndex = 2,  // "*QWColorRendDict"
  kSimulationIndex = 3,     // "*QWSimulation": the CMYK simulation
  kOutProfileIndex = 4,     // "*QWOutProfile": the output profile
  kLastDynamicIndex = 4,    // 1 to 4 go to the printer as dynamic options
  kRGBSepIndex = 5,
  kSimSpeedIndex = 6,
  kSpotColorsIndex = 7,
  kPureBlackIndex = 8,
  kBlkOvpStyleIndex = 9,
  kBlkOverprintIndex = 10,
  kPaperSimIndex = 11,
  kBlkOvpCtrlIndex = 12,
  kProofProfileIndex = 13,
  kRGBOtherGammaIndex = 14,  // 14 to 16: the custom RGB source
  kRGBOtherWtPtIndex = 15,
  kRGBOtherPhosIndex = 16,
  kLastExpertIndex = 16,
  kColorModeIndex = 17,  // "*QWColorMode"
  kLastKeywordIndex = 22,
};

inline constexpr int kPigmoraKeywordCount = 23;
extern const char* const gPigmoraKeywords[kPigmoraKeywordCount];

// The main keywords and the group keyword of the colour pane.
inline constexpr const char* kColorModeKeyword = "*QWColorMode";
inline constexpr const char* kPigmoraRollDownKeyword = "TVPigmora";

// Static functions over the table and its index. The index is filled once
// per process on first use; filling is safe from any thread.
class ExpertColorKeywords {
 public:
  struct IndexRecord {
    uint32_t hash;
    int16_t index;
  };

  // The sum of the text's bytes, each taken as a signed 8-bit value, with
  // 32-bit wrap-around; 0 for no text.
  static uint32_t hashFunction(const char* text);
  // Fills the index once; later calls do nothing.
  static void initializePigmora();
  // The table index 1..22 of the keyword; -1 when it is none of them.
  static int getPigmoraKeywordIdx(const char* keyword);
  // The table index 1..16 of an expert colour keyword; -1 otherwise.
  static int findPigmoraKeywordIdx(const char* keyword);

  static IndexRecord gKeywordsIndex[kPigmoraKeywordCount];
  static std::atomic<bool> isInitialized;

 private:
  static int lookup(const char* keyword, int last);
};
