// Compares two PNG pictures pixel for pixel (for the regenerate-and-compare
// checks of committed pictures): exit 0 when they are the same, 1 with the
// difference on standard error when not, 2 when one cannot be read.
#include <cstdio>
#include <string>

#include "platform/png.h"
#include "tests/golden_picture.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FRESH.png COMMITTED.png\n", argv[0]);
    return 2;
  }
  platform::RgbImage fresh, committed;
  std::string error;
  if (!platform::ReadPng(argv[1], fresh, error) || !platform::ReadPng(argv[2], committed, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  const golden::Difference d = golden::Compare(fresh, committed);
  if (d.None()) return 0;
  std::fprintf(stderr, "%s and %s: %s\n", argv[1], argv[2], d.Describe().c_str());
  return 1;
}
