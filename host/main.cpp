// pdehost: the print dialog and printing system stand-in.
#include <cstdio>
#include <cstring>

#include "platform/corefoundation.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--self-check") == 0) {
    std::printf("pdehost: platform stand-in loaded\n");
    return 0;
  }
  std::fprintf(stderr, "usage: pdehost --self-check\n");
  return 2;
}
