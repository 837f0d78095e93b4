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
// in reading order is at (FirstX, FirstY).
struct Difference {
  bool SizeDiffers = false;
  long Pixels = 0;
  int FirstX = -1, FirstY = -1;

  bool None() const { return !SizeDiffers && Pixels == 0; }
  std::string Describe() const {
    if (SizeDiffers) return "the sizes differ";
    if (Pixels == 0) return "the same";
    return std::to_string(Pixels) + " pixels differ, the first at x " + std::to_string(FirstX) +
           ", y " + std::to_string(FirstY);
  }
};

inline Difference Compare(const platform::RgbImage& a, const platform::RgbImage& b) {
  Difference d;
  if (a.Width != b.Width || a.Height != b.Height || a.Rgb.size() != b.Rgb.size()) {
    d.SizeDiffers = true;
    return d;
  }
  for (std::size_t i = 0; i + 2 < a.Rgb.size(); i += 3) {
    if (a.Rgb[i] != b.Rgb[i] || a.Rgb[i + 1] != b.Rgb[i + 1] || a.Rgb[i + 2] != b.Rgb[i + 2]) {
      if (d.Pixels++ == 0) {
        d.FirstX = static_cast<int>(i / 3 % static_cast<std::size_t>(a.Width));
        d.FirstY = static_cast<int>(i / 3 / static_cast<std::size_t>(a.Width));
      }
    }
  }
  return d;
}

// The number of differing pixels; every pixel (a very large number) when the
// sizes differ, so that "differs by more than N" holds then too.
inline long DifferingPixels(const platform::RgbImage& a, const platform::RgbImage& b) {
  const Difference d = Compare(a, b);
  return d.SizeDiffers ? 1L << 30 : d.Pixels;
}

// Success when the pictures have the same size and pixels; else names the
// difference. Use as EXPECT_TRUE(golden::SamePicture(a, b)) << what.
inline ::testing::AssertionResult SamePicture(const platform::RgbImage& actual,
                                              const platform::RgbImage& expected) {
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
