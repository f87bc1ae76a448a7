# The PPD corpus (the PPDs of Debian's hp-ppd and openprinting-ppds), gathered
# once into the build folder by scripts/ppd-corpus: target ppd_corpus, for
# the corpus test and the benchmarks, whichever asks first.
if(NOT TARGET ppd_corpus)
  set(PPD_CORPUS_STAMP ${PROJECT_BINARY_DIR}/ppd-corpus/.complete)
  add_custom_command(OUTPUT ${PPD_CORPUS_STAMP}
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/ppd-corpus ${PROJECT_BINARY_DIR}/ppd-corpus
    DEPENDS ${PROJECT_SOURCE_DIR}/scripts/ppd-corpus
    COMMENT "Gathering the PPD corpus")
  add_custom_target(ppd_corpus DEPENDS ${PPD_CORPUS_STAMP})
endif()
