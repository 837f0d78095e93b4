// The little-endian numbers of the engine's files (coding.h): each width's
// bytes in the order the files hold them, whatever the processor, and round
// trips through the extremes.
#include "db/coding.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace db {
namespace {

TEST(CodingTest, EachWidthIsStoredLowByteFirst) {
  struct Case {
    int Width;
    std::uint32_t Value;
    std::array<std::uint8_t, 4> Bytes;  // as stored; beyond the width untouched (0xEE)
  };
  const Case kCases[] = {
      {2, 0x0000u, {0x00, 0x00, 0xEE, 0xEE}},     {2, 0x1234u, {0x34, 0x12, 0xEE, 0xEE}},
      {2, 0xFF01u, {0x01, 0xFF, 0xEE, 0xEE}},     {2, 0xABCD1234u, {0x34, 0x12, 0xEE, 0xEE}},
      {4, 0x12345678u, {0x78, 0x56, 0x34, 0x12}}, {4, 0xFFFFFFFEu, {0xFE, 0xFF, 0xFF, 0xFF}},
      {4, 0x00000400u, {0x00, 0x04, 0x00, 0x00}}, {4, 0x80000001u, {0x01, 0x00, 0x00, 0x80}},
  };
  for (const Case& c : kCases) {
    std::array<std::uint8_t, 4> bytes;
    bytes.fill(0xEE);
    if (c.Width == 2)
      PutLe16(bytes.data(), c.Value);
    else
      PutLe32(bytes.data(), c.Value);
    EXPECT_EQ(bytes, c.Bytes) << c.Width << " bytes of " << std::hex << c.Value;
    std::uint32_t back = c.Width == 2 ? GetLe16(c.Bytes.data()) : GetLe32(c.Bytes.data());
    EXPECT_EQ(back, c.Width == 2 ? c.Value & 0xFFFFu : c.Value) << std::hex << c.Value;
  }
}

TEST(CodingTest, ValuesRoundTrip) {
  std::array<std::uint8_t, 4> bytes{};
  for (std::uint32_t v : {0u, 1u, 0x7Fu, 0x80u, 0xFFu, 0x100u, 0x7FFFu, 0x8000u, 0xFFFFu}) {
    PutLe16(bytes.data(), v);
    EXPECT_EQ(GetLe16(bytes.data()), v);
  }
  for (std::uint32_t v : {0u, 1u, 0xFFu, 0x10000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    PutLe32(bytes.data(), v);
    EXPECT_EQ(GetLe32(bytes.data()), v);
  }
}

TEST(CodingTest, ReadsDoNotDependOnAlignment) {
  // Fields of the files lie at odd offsets (the index header's root at 11).
  const std::uint8_t bytes[] = {0xAA, 0x78, 0x56, 0x34, 0x12, 0xBB};
  EXPECT_EQ(GetLe32(bytes + 1), 0x12345678u);
  EXPECT_EQ(GetLe16(bytes + 1), 0x5678u);
}

}  // namespace
}  // namespace db
