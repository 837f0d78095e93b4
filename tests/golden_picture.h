// Pictures compared with reviewed ("golden") pictures, for every test that
// checks one: the difference of two pictures (how many pixels, the first of
// them), a test assertion on it, and a reviewed PNG file compared with what the
// program draws now or, with ZEN_UPDATE_SNAPSHOTS set in the environment,
// written from it (then look at the picture before committing it).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/display.h"
#include "platform/png.h"

namespace golden {

// How two pictures differ: in size, or in `pixels` pixels of which the first
// in reading order is at (first_x, first_y).
struct Difference {
  bool size_differs = false;
  long pixels = 0;
  int first_x = -1, first_y = -1;

  bool None() const { return !size_differs && pixels == 0; }
  std::string Describe() const {
    if (size_differs) return "the sizes differ";
    if (pixels == 0) return "the same";
    return std::to_string(pixels) + " pixels differ, the first at x " + std::to_string(first_x) + ", y " +
           std::to_string(first_y);
  }
};

inline Difference Compare(const platform::RgbImage& a, const platform::RgbImage& b) {
  Difference d;
  if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size()) {
    d.size_differs = true;
    return d;
  }
  for (std::size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
    if (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2]) {
      if (d.pixels++ == 0) {
        d.first_x = static_cast<int>(i / 3 % static_cast<std::size_t>(a.width));
        d.first_y = static_cast<int>(i / 3 / static_cast<std::size_t>(a.width));
      }
    }
  }
  return d;
}

// The number of differing pixels; every pixel (a very large number) when the
// sizes differ, so that "differs by more than N" holds then too.
inline long DifferingPixels(const platform::RgbImage& a, const platform::RgbImage& b) {
  const Difference d = Compare(a, b);
  return d.size_differs ? 1L << 30 : d.pixels;
}

// Success when the pictures have the same size and pixels; else names the
// difference. Use as EXPECT_TRUE(golden::SamePicture(a, b)) << what.
inline ::testing::AssertionResult SamePicture(const platform::RgbImage& actual, const platform::RgbImage& expected) {
  const Difference d = Compare(actual, expected);
  if (d.None()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << d.Describe();
}

// Reads a PNG; fails the test (and gives an empty picture) when it cannot.
inline platform::RgbImage ReadPicture(const std::filesystem::path& file) {
  platform::RgbImage image;
  std::string error;
  EXPECT_TRUE(platform::ReadPng(file.string(), image, error)) << file << ": " << error;
  return image;
}

inline bool UpdatingReviewed() { return std::getenv("ZEN_UPDATE_SNAPSHOTS") != nullptr; }

// Compares the picture with the reviewed PNG file, or writes that file from it
// when ZEN_UPDATE_SNAPSHOTS is set. On a difference the picture is left as
// <name>.actual.png in the current folder, to look at.
inline void ExpectReviewed(const platform::RgbImage& now, const std::filesystem::path& reviewed) {
  std::string error;
  if (UpdatingReviewed()) {
    ASSERT_TRUE(platform::WritePng(reviewed.string(), now, error)) << error;
    return;
  }
  platform::RgbImage expected;
  ASSERT_TRUE(platform::ReadPng(reviewed.string(), expected, error)) << reviewed << ": " << error;
  const ::testing::AssertionResult same = SamePicture(now, expected);
  EXPECT_TRUE(same) << reviewed.filename().string() << " is not the reviewed picture";
  if (!same) platform::WritePng(reviewed.stem().string() + ".actual.png", now, error);
}

}  // namespace golden
