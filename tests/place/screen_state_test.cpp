// The database screens' state: ResetScreenState gives a fresh one and leaves
// nothing of the old one behind, its open tables closed as leaving their
// screen closes them.
#include "place/screen_state.h"

#include <gtest/gtest.h>

#include "db/errors.h"
#include "place/world_map.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "screen_test_support.h"

namespace place {
namespace {

using namespace place_test;

void OtherEnd(int) {}

TEST(ScreenStateTest, ResetScreenStateLeavesNothingBehind) {
  platform::ResetPlatform();
  ResetScreenState();
  db::InitSortBuffer();
  WorkFolder work;
  work.Write("MYBOOK.DBF", DbfBytes(DiaryFields(), FourDiaryEntries()));
  work.Write("CITY.DBF",
             DbfBytes(kCityFields, {{" Berlin", " Germany", "-0132400", "+523100", " +  1 ", ""}}));

  // Every part of the state away from its start.
  ScreenState& state = TheScreenState();
  state.Book.OpenWithIndexes("MYBOOK", {{"MYBKNDX1", "KEYWORD"}, {"MYBKNDX2", "SORTDATE"}});
  state.City.OpenWithIndexes("CITY", {{"INDEX1", "LOCATION"}, {"INDEX2", "COUNTRY"}});
  // A new record: its index entries are on pages that closing writes.
  state.City.AppendBlank();
  state.City.Put("LOCATION", " Cairo");
  state.City.Put("COUNTRY", " Egypt");
  state.City.Replace();
  state.TroubleLine = "  Entry not saved (error 5) !  ESC drops it  ";
  platform::SetGraphicsMode(platform::GraphicsMode::kVga640x480);
  DrawWorldMap(100, 50, 580, 1.2, 15);
  state.EndProgram = OtherEnd;
  ASSERT_TRUE(state.Book);
  ASSERT_TRUE(state.City);
  ASSERT_EQ(state.WorldMap.Xdiv, 58);
  ASSERT_EQ(db::PeekDbError(), 0);

  ResetScreenState();

  EXPECT_EQ(&TheScreenState(), &state);
  EXPECT_FALSE(state.Book);
  EXPECT_FALSE(state.City);
  EXPECT_EQ(state.TroubleLine, "");
  const MapTransform fresh;
  EXPECT_EQ(state.WorldMap.Cx, fresh.Cx);
  EXPECT_EQ(state.WorldMap.Cy, fresh.Cy);
  EXPECT_EQ(state.WorldMap.Xdiv, fresh.Xdiv);
  EXPECT_EQ(state.WorldMap.Ydiv, fresh.Ydiv);
  EXPECT_EQ(state.EndProgram, &FinishRunAndExit);
  // The old tables were closed: their index files are whole on disk.
  EXPECT_EQ(db::TakeDbError(), 0);
  db::TakeDbErrorFile();
  EXPECT_EQ(IndexProblems("MYBOOK", {"MYBKNDX1", "MYBKNDX2"}), std::vector<std::string>{});
  EXPECT_EQ(IndexProblems("CITY", {"INDEX1", "INDEX2"}), std::vector<std::string>{});
  platform::ResetPlatform();
}

}  // namespace
}  // namespace place
