// Numbers as the tools write them in CSV and JSON: the shortest text that reads back as the
// same double (0.1, not 0.10000000000000001; 69.2, not 69.200000000000003). std::to_chars
// with no format and no precision picks that text, in fixed or exponent notation whichever is
// shorter (1e-05, 2451545.25), with no locale.
#pragma once

#include <charconv>
#include <string>

namespace cli {

inline void AppendShortest(std::string& out, double v) {
  char buf[32];  // the longest shortest text, -2.2250738585072014e-308, has 24 characters
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

inline std::string ShortestText(double v) {
  std::string out;
  AppendShortest(out, v);
  return out;
}

}  // namespace cli
