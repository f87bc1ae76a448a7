#include "ExpertColorKeywords.h"

#include <cstring>
#include <mutex>

const char* const gPigmoraKeywords[kPigmoraKeywordCount] = {
    "",                  // 0: unused, so that the keywords count from 1
    "*QWRGBOverride",    // 1
    "*QWColorRendDict",  // 2
    "*QWSimulation",     // 3
    "*QWOutProfile",     // 4
    "*QWRGBSep",         // 5
    "*QWSimSpeed",       // 6
    "*QWSpotColors",     // 7
    "*QWPureBlack",      // 8
    "*QWBlkOvpStyle",    // 9
    "*QWBlkOverprint",   // 10
    "*QWPaperSim",       // 11
    "*QWBlkOvpCtrl",     // 12
    "*QWProofProfile",   // 13
    "*QWRGBOtherGamma",  // 14
    "*QWRGBOtherWtPt",   // 15
    "*QWRGBOtherPhos",   // 16
    "*QWColorMode",      // 17
    "*QWSeparations",    // 18
    "*QWBrightness",     // 19
    "*QWImageSmooth",    // 20
    "*QWSubstColors",    // 21
    "*QWHPBlack",        // 22
};

ExpertColorKeywords::IndexRecord ExpertColorKeywords::gKeywordsIndex[kPigmoraKeywordCount] = {};
std::atomic<bool> ExpertColorKeywords::isInitialized{false};

uint32_t ExpertColorKeywords::hashFunction(const char* text) {
  uint32_t sum = 0;
  for (const char* p = text; p && *p; ++p) sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(*p)));
  return sum;
}

void ExpertColorKeywords::initializePigmora() {
  // The fetch worker may be the first user in a test or a second dialog;
  // filling under a once-flag keeps readers from seeing half an index.
  static std::once_flag filled;
  std::call_once(filled, [] {
    for (int16_t i = 1; i <= kLastKeywordIndex; ++i) {
      if (gPigmoraKeywords[i][0]) gKeywordsIndex[i] = {hashFunction(gPigmoraKeywords[i]), i};
    }
    isInitialized = true;
  });
}

int ExpertColorKeywords::lookup(const char* keyword, int last) {
  initializePigmora();
  if (!keyword) return -1;
  // The hash only spares comparisons; equal sums of different keywords are
  // told apart by the comparison.
  const uint32_t hash = hashFunction(keyword);
  for (int i = 1; i <= last; ++i) {
    if (gKeywordsIndex[i].hash == hash && std::strcmp(gPigmoraKeywords[i], keyword) == 0) return i;
  }
  return -1;
}

int ExpertColorKeywords::getPigmoraKeywordIdx(const char* keyword) { return lookup(keyword, kLastKeywordIndex); }

int ExpertColorKeywords::findPigmoraKeywordIdx(const char* keyword) { return lookup(keyword, kLastExpertIndex); }
