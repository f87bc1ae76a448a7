// pdehost: the print dialog and printing system stand-in.
#include <cstring>
#include <iostream>

#include "pdehost.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--self-check") == 0) return pdehost::SelfCheck(std::cout);
  if (argc == 2 && argv[1][0] != '-') return pdehost::RunBundle(argv[1], std::cout);
  std::cerr << "usage: pdehost <bundle folder>\n"
               "       pdehost --self-check\n";
  return 2;
}
