// City-like names for the index benchmarks (bench_index here, bench/place's
// bench_tbx): two syllable words and a number, many sharing a start.
#pragma once

#include <random>
#include <string>

namespace zen_bench {

inline std::string MakeName(std::mt19937& rng) {
  static const char* const kParts[] = {"Bern", "Zu",    "rich", "Gal",  "len",   "Ba",  "sel",
                                       "Lau",  "sanne", "Chur", "Thun", "Biel",  "Aar", "au",
                                       "Lu",   "zern",  "Sion", "Zug",  "Olten", "Wil"};
  std::string s = kParts[rng() % 20];
  s += kParts[rng() % 20];
  s += " ";
  s += std::to_string(rng() % 5000);
  return s;
}

}  // namespace zen_bench
