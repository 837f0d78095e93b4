// The location database screen (see location_screen.h).
#include "place/location_screen.h"

#include <string>

#include "db/errors.h"
#include "db/tbx.h"
#include "place/database_screen.h"
#include "place/diskfiles.h"
#include "place/place_fields.h"
#include "place/screen_state.h"
#include "place/table_access.h"
#include "place/text_layout.h"
#include "place/world_map.h"
#include "platform/forms.h"
#include "platform/graphics.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/offered_keys.h"
#include "platform/textscreen.h"
#include "shell/config.h"
#include "shell/sky_clock.h"
#include "shell/state.h"
#include "shell/textmode.h"
#include "zones/zones.h"

namespace place {

namespace {

// The open city table with its two indexes, while the screen runs.
TableHandle& City() { return TheScreenState().City; }

constexpr int kValueColumn = 18;
constexpr char kNamePicture[] = " XXXXXXXXXXXXXXXXXXXXXXXXXXXXX ";             // 31
constexpr char kRemarkPicture[] = " XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX ";  // 40

// The current record's named zone (TZNAME, zones/zones.h), zones::kNoZone for
// a fixed zone: a field left blank, a name the zone table does not know, or a
// table of the older form without the field.
int RecordZone() {
  if (!City().HasField("TZNAME")) return zones::kNoZone;
  std::string name = City().Get("TZNAME");
  name.erase(name.find_last_not_of(' ') + 1);
  return name.empty() ? zones::kNoZone : zones::FindZone(name);
}

// The zone field: a named zone shows its offset in force at the instant of the
// views, in the stored form and width; a fixed zone its ZONE as stored.
std::string ZoneFieldText() {
  const std::string stored = City().Get("ZONE");
  const int zone = RecordZone();
  if (zone == zones::kNoZone) return stored;
  return StoredZoneText(zones::OffsetHoursAt(zone, shell::InstantUtc()),
                        stored.empty() ? 6 : stored.size());
}

// ---- Layout ---------------------------------------------------------------------

// The three key lines at column 8, rows 20 to 22, white on cyan.
void DrawStatusLines() {
  const std::string updown{kArrowUp, kArrowDown};
  const std::string pm(1, kPlusMinus);
  Put(8, 20, updown + " cursor       " + pm + " 1      F1 Help      F4 Index         F7  Sel&S",
      kWhiteOnCyan);
  Put(8, 21, " PgUp/PgDn      " + pm + "10      F2 World    ^F5 Edit          F8  Select",
      kWhiteOnCyan);
  Put(8, 22, "^PgUp/PgDn  First/Last   F3 Search   ^F6 Add New       F9  Oops !", kWhiteOnCyan);
}

// Frame, labels, value boxes, the operations heading and the title.
void DrawLayout() {
  DrawFrame(3, 15);
  struct Label {
    const char* Text;
    int Row, Box;
  } labels[] = {{" City", 5, 31},     {" Country", 6, 31}, {" Longitude", 8, 16},
                {" Latitude", 9, 16}, {" Zone", 11, 6},    {" Remarks", 13, 42}};
  for (const Label& l : labels) {
    Put(5, l.Row, l.Text, kBlackOnGrey);
    Blank(kValueColumn, l.Row, l.Box, kWhiteOnBlue);
  }
  Put(31, 17, std::string(" ") + kSquare + "  Operations  " + kSquare + " ", kLightCyanOnBlue);
  Put(18, 2,
      std::string("  ") + kSquare + kSquare + "  SELECT NEW LOCATION  " + kSquare + kSquare + "  ",
      kWhiteOnRed);
}

// The "->" marker of the master index; true for the city index.
bool DrawIndexMarker() {
  std::string name = City() ? City().MasterIndexName() : "";

  bool city = name.size() >= 10 && name.compare(name.size() - 10, 10, "INDEX1.TBX") == 0;
  Put(15, 5, city ? "->" : "  ", kBlackOnGrey);
  Put(15, 6, city ? "  " : "->", kBlackOnGrey);
  return city;
}

// Ends the program after an engine error: the table is closed (its data was
// flushed by every write) and both index files are removed, since they may be
// half-written: the next entry builds them afresh. Then the report line at
// row 24, and the run ends with code 1.
void CheckEngineError() {
  std::uint16_t code = db::TakeDbError();
  if (code == 0) return;
  std::string file = db::TakeDbErrorFile();
  City().Close();
  db::TakeDbError();
  db::TakeDbErrorFile();
  DeleteIfPresent("INDEX1.TBX");
  DeleteIfPresent("INDEX2.TBX");
  DeleteIfPresent("MEMO.TMP");
  platform::GotoXY(1, 24);
  shell::ShowFinalReport(EngineErrorLine(code, file));
  TheScreenState().EndProgram(1);
}

// Status lines, then the current record, then the engine error check.
void ShowRecord() {
  DrawStatusLines();
  if (City() && City().RecordCount() > 0) {
    Put(kValueColumn, 5, City().Get("LOCATION"), kWhiteOnBlue);
    Put(kValueColumn, 6, City().Get("COUNTRY"), kWhiteOnBlue);
    Put(kValueColumn, 8, ShownLongitude(City().Get("LONGITUDE")), kWhiteOnBlue);
    Put(kValueColumn, 9, ShownLatitude(City().Get("LATITUDE")), kWhiteOnBlue);
    Put(kValueColumn, 11, ZoneFieldText(), kWhiteOnBlue);
    Put(kValueColumn, 13, City().Get("REMARK"), kWhiteOnBlue);
  }
  CheckEngineError();
}

// What went wrong with the last F7 or F8 (ScreenState::TroubleLine), shown
// until the next key at column 23, row 24 (yellow on cyan, as the diary's),
// reaching to the frame; "" clears it.
void ShowTrouble(const std::string& line) {
  TheScreenState().TroubleLine = line;
  Blank(23, 24, 56, kBlackOnGrey);
  if (!line.empty()) Put(23, 24, line, kYellowOnCyan);
}

// Light grey screen with the layout, the current record and the marker.
void RedrawScreen() {
  ClearTo(7);
  DrawLayout();
  ShowRecord();
  DrawIndexMarker();
}

// ---- Opening and saving ----------------------------------------------------------------

// CITY with INDEX1 (LOCATION) and INDEX2 (COUNTRY); first record; city order.
void OpenCityTable() {
  City().OpenWithIndexes("CITY", {{"INDEX1", "LOCATION"}, {"INDEX2", "COUNTRY"}});
  if (City() && City().RecordCount() > 0) City().GoTop();
  City().NextIndex();
}

// Closes the table, removes both index files and opens again (which rebuilds
// them); the remembered record becomes current again.
void SortAndSave() {
  Put(31, 21, "  Sort and Save", kYellowOnCyan);
  std::int32_t record = City() ? City().RecNo() : 0;
  City().Close();
  DeleteIfPresent("INDEX1.TBX");
  DeleteIfPresent("INDEX2.TBX");
  OpenCityTable();
  if (City() && record > 0) City().GoTo(record);
}

// ---- Forms --------------------------------------------------------------------------------

// Rows 19 to 23, 70 blanks from column 6, in the attribute.
void ClearHelpRows(std::uint8_t attribute) {
  for (int row = 19; row <= 23; ++row) Blank(6, row, 70, attribute);
}

// The field help of the edit form, shown when the cursor enters field `id`.
void ShowFieldHelp(int id) {
  ClearHelpRows(kWhiteOnCyan);
  struct Help {
    int Column;
    char Lines[3][48];  // "" past the last line
  };
  static constexpr Help kHelp[] = {
      {30, {" Please enter city.", " Field is required!", ""}},
      {30, {"Please enter country.", "", ""}},
      {22,
       {"Please enter the geographic longitude : ", "- 180\xF8 .. -   0\xF8 : Longitude east",
        "+   0\xF8 .. + 180\xF8 : Longitude west"}},
      {22,
       {"Please enter the geographic latitude : ", "- 90\xF8 .. -  0\xF8 : Latitude south",
        "+  0\xF8 .. + 90\xF8 : Latitude north"}},
      {22,
       {"Please enter the time-zone ( Greenwich = 0 ) : ",
        "-12 .. - 0 : West  ->  ET  = - 6 / PT  = - 9",
        "+12 .. + 0 : East  ->  UTC = + 0 / MEZ = + 1"}},
      {27, {"Enter remarks if you want !", "", ""}},
  };
  if (id < 1 || id > 6) return;
  const Help& help = kHelp[id - 1];
  for (int i = 0; i < 3 && help.Lines[i][0] != '\0'; ++i) {
    Put(help.Column, 20 + i, help.Lines[i], i == 0 ? kYellowOnCyan : kWhiteOnCyan);
  }
}

platform::FormField PromptedField(int id, const char* prompt, int row, const std::string& picture,
                                  int width, const std::string& value) {
  platform::FormField f;
  f.Id = id;
  f.Prompt = prompt;
  f.PromptColumn = 5;
  f.PromptRow = row;
  f.Column = kValueColumn;
  f.Row = row;
  f.Picture = picture;
  f.Width = width;
  f.Value = value;
  return f;
}

// Ctrl+F5 (new_place false) and Ctrl+F6 (true): the six-field form, written
// back into the current record, then sort and save.
void EditRecord(bool new_place) {
  if (!City()) return;
  if (new_place) {
    City().AppendBlank();
  } else if (City().RecordCount() == 0) {
    return;
  }
  Put(23, 24, std::string("  ") + kArrowUp + kArrowDown + " cursor    <Ctrl-Enter> Save  ",
      kWhiteOnCyan);
  std::string longitude = new_place ? "+0000000" : City().Get("LONGITUDE");
  std::string latitude = new_place ? "+000000" : City().Get("LATITUDE");
  platform::Form form(platform::FormColours{0x70, 0x1F, 0x5E, 0x74});
  form.DefinePictureChar('1', " 01");
  form.DefinePictureChar('5', "012345");
  form.DefinePictureChar('7', "+-");
  form.DefinePictureChar('8', "012345678");
  form.DefinePictureChar('Z', " 0123456789.");
  platform::FormField city = PromptedField(
      1, " City", 5, kNamePicture, 32, new_place ? std::string(32, ' ') : City().Get("LOCATION"));
  city.Required = true;
  form.AddField(city);
  form.AddField(PromptedField(2, " Country", 6, kNamePicture, 32,
                              new_place ? std::string(32, ' ') : City().Get("COUNTRY")));
  form.AddField(PromptedField(3, " Longitude", 8, kLongitudePicture, 16, longitude));
  form.AddField(PromptedField(4, " Latitude", 9, kLatitudePicture, 16, latitude));
  // The zone is laid into the form in its stored form whatever form the table
  // holds it in, so that the sign and the hours sit where the picture has them;
  // a named zone shows its offset in force, as the screen does.
  std::string zone = new_place ? "" : City().Get("ZONE");
  const std::string zone_shown = StoredZoneText(StoredZoneHours(new_place ? "" : ZoneFieldText()));
  platform::FormField zone_field = PromptedField(5, " Zone", 11, kZonePicture, 6, zone_shown);
  zone_field.ClearOnType = true;
  form.AddField(zone_field);
  form.AddField(PromptedField(6, " Remarks", 13, kRemarkPicture, 42,
                              new_place ? std::string(42, ' ') : City().Get("REMARK")));
  form.SetEnterCallback(ShowFieldHelp);
  form.Run();

  std::size_t zone_width = City().Get("ZONE").size();
  City().Put("LOCATION", form.Text(0));
  City().Put("COUNTRY", form.Text(1));
  City().Put("LONGITUDE", LongitudeFromEntry(form.Text(2), longitude));
  City().Put("LATITUDE", LatitudeFromEntry(form.Text(3), latitude));
  // A zone typed in is a fixed zone: the place's named zone no longer holds. A
  // named zone left at the value shown keeps its standard ZONE (compared by
  // value: "+12.75" is wider than the field's picture, which lays it in anew).
  const bool typed = StoredZoneHours(form.Text(4)) != StoredZoneHours(zone_shown);
  const bool named = RecordZone() != zones::kNoZone;
  if (typed || !named) {
    City().Put("ZONE", ZoneFromEntry(form.Text(4), zone, zone_width == 0 ? 6 : zone_width));
  }
  if (typed && named) City().Put("TZNAME", "");
  City().Put("REMARK", form.Text(5));
  City().Replace();

  Blank(3, 24, 76, kBlackOnGrey);
  ClearHelpRows(kBlackOnGrey);
  DrawIndexMarker();
  SortAndSave();
}

// F3: one field for the master index's key, then a seek.
void Search() {
  DrawFrame(3, 15);
  bool city = DrawIndexMarker();
  platform::Form form(platform::FormColours{0x70, 0x1F, 0x1B, 0x74});
  form.AddField(PromptedField(1, city ? " City" : " Country", city ? 5 : 6, kNamePicture, 32,
                              std::string(31, ' ')));
  form.Run();
  DrawIndexMarker();
  if (!City() || City().RecordCount() == 0) return;
  City().BlankBuffer();
  City().Put(City().MasterKeyFieldName(), form.Text(0));
  City().SeekBuffer();
}

// F1.
void HelpScreen() {
  ClearTo(1);
  const std::string sq(1, kSquare);
  Put(5, 2, " " + sq + "  HELP SCREEN " + sq + " ", kWhiteOnMagenta);
  const std::string lines[] = {
      " " + sq + "  F2  Shows worldmap and city",
      " " + sq + "  F3  Search city / country ",
      " " + sq + "  F4  Change Index -> city / country",
      " " + sq + " ^F5  Edit a Location                    ( ^F5 = Ctrl-F5 )",
      " " + sq + " ^F6  Add a new city to the database     ( ^F6 = Ctrl-F6 )",
      " " + sq + "  F7  Exit and save selected city to disk ( location.cfg )",
      " " + sq + "  F8  Exit and use city in program",
      " " + sq + "  F9  Exit without selecting a new city",
  };
  for (int i = 0; i < 8; ++i) Put(5, 5 + 2 * i, lines[i], kYellowOnBlue);
  Put(50, 24, "Press Enter to continue", kBlinkLightRedOnBlue);
  const platform::OfferedKeysScope offered({{"Enter"}, false, "Enter"});
  platform::ReadKeyWhole();
  RedrawScreen();
}

// The current record's ZONE without its blanks.
std::string ZoneShown() {
  std::string zone;
  for (char c : City().Get("ZONE")) {
    if (c != ' ') zone.push_back(c);
  }
  return zone;
}

// F7 (save true) and F8: the current place is taken over and the screen left
// (true);
// F7 also saves it in Location.cfg. A place whose zone no place may have is not
// taken, and after a save that failed nothing is taken either (Location.cfg and
// the place in use stay as they were): the trouble line says which, and the
// screen stays, so the user can edit the place (Ctrl+F5), try F7 again, use the
// place for this run only (F8) or leave with F9. An empty table leaves at once,
// F7 saving the place in use.
bool TakePlace(bool save) {
  const shell::SkyState before = shell::Sky;
  if (City() && City().RecordCount() > 0 && !shell::TakePlaceKeepingNow(UseSelectedCity)) {
    ShowTrouble("  Zone " + ZoneShown() + " not within -12 .. +14 !  ^F5 edits it  ");
    return false;
  }
  if (save) {
    if (const int code = shell::SaveLocationConfig(); code != 0) {
      shell::Sky = before;
      ShowTrouble("  Location not saved (error " + std::to_string(code) +
                  ") !  F8 uses it unsaved  ");
      return false;
    }
  }
  return true;
}

// Leaving: closing writes what the table still holds in memory (index pages):
// a failure there is reported like any other engine error.
void CloseCityTable() {
  City().Close();
  CheckEngineError();
}

}  // namespace

std::string EngineErrorLine(int code, const std::string& file) {
  return "Es trat der Laufzeitfehler " + std::to_string(code) + " in der Datei " + file + " auf! ";
}

bool UseSelectedCity() {
  if (!City() || City().RecordCount() == 0) return false;
  const double zone = StoredZoneHours(City().Get("ZONE"));
  // The rule of the zone field and of Location.cfg: a zone from the table is
  // checked as a typed one is.
  if (zone < shell::kZoneMin || zone > shell::kZoneMax) return false;
  std::string location = City().Get("LOCATION");
  // The name follows the field's leading blank; a table that another program
  // rewrote may have lost that blank, and then the name starts at once.
  std::size_t first = !location.empty() && location[0] == ' ' ? 1 : 0;
  shell::Sky.PlaceName = location.substr(first, shell::kPlaceNameLength);
  shell::Sky.Longitude = StoredLongitudeDegrees(City().Get("LONGITUDE"));
  shell::Sky.Latitude = StoredLatitudeDegrees(City().Get("LATITUDE"));
  shell::Sky.TimeZone = zone;
  const int named = RecordZone();
  shell::Sky.ZoneName = named == zones::kNoZone ? "" : zones::ZoneName(named);
  return true;
}

void ShowPlaceOnMap() {
  std::int32_t record = City() ? City().RecNo() : 0;
  platform::SetGraphicsMode(platform::GraphicsMode::kVga640x480);
  platform::DrawText(290, 15, "WORLD MAP");
  platform::DrawText(420, 450, "Press Enter to continue");
  double longitude = 0, latitude = 0;
  if (City() && City().RecordCount() > 0) {
    longitude = StoredLongitudeDegrees(City().Get("LONGITUDE"));
    latitude = StoredLatitudeDegrees(City().Get("LATITUDE"));
  }
  DrawWorldMap(320, 230, 680, 1.0, 15);
  PlotPlace(shell::PlaceMark::kCircledDot, longitude, latitude, 12, 14);
  const platform::OfferedKeysScope offered({{"Enter"}, false, "Enter"});
  while (!platform::KeyWaiting()) {
  }
  platform::RestoreTextMode();
  ClearTo(7);
  DrawLayout();
  ShowRecord();
  DrawIndexMarker();
  if (City() && record > 0) City().GoTo(record);
  shell::HideCursor();
}

void LocationScreen() {
  namespace k = platform::keys;
  DatabaseScreen screen;
  screen.Table = &City();
  screen.DrawLayout = DrawLayout;
  screen.Enter = [] {
    Put(20, 13, "Please wait, loading data !", kBlinkYellowOnGrey);
    OpenCityTable();
    if (City() && City().RecordCount() > 0) {
      City().GoTop();
      City().BlankBuffer();
      City().Put(City().MasterKeyFieldName(), shell::Sky.PlaceName);
      City().SeekBuffer();
    }
    ShowRecord();
    DrawIndexMarker();
  };
  screen.DrawIndexMarker = [] { DrawIndexMarker(); };
  screen.BeforeEachKey = [] {
    if (!TheScreenState().TroubleLine.empty()) ShowTrouble("");
  };
  screen.DrawRecord = ShowRecord;
  screen.Keys = {
      // Escape is no key of this screen; it ends it only when the run is over.
      {kEscapeKey, platform::QuitRequested},
      {Extended(k::kF1), Stay(HelpScreen)},
      {Extended(k::kF2), Stay(ShowPlaceOnMap)},
      {Extended(k::kF3), Stay(Search)},
      {Extended(k::kCtrlF5), Stay([] { EditRecord(false); })},
      {Extended(k::kCtrlF6), Stay([] { EditRecord(true); })},
      {Extended(k::kF7), [] { return TakePlace(true); }},
      {Extended(k::kF8), [] { return TakePlace(false); }},
  };
  screen.Leave = CloseCityTable;
  RunDatabaseScreen(screen);
}

}  // namespace place
