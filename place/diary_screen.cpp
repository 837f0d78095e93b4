// The astronomical diary screen (see diary_screen.h).
#include "place/diary_screen.h"

#include <cstdio>
#include <string>
#include <vector>

#include "db/errors.h"
#include "place/database_screen.h"
#include "place/diskfiles.h"
#include "place/place_fields.h"
#include "place/screen_state.h"
#include "place/table_access.h"
#include "place/text_layout.h"
#include "platform/forms.h"
#include "platform/keyboard.h"
#include "platform/offered_keys.h"
#include "platform/textscreen.h"
#include "shell/textmode.h"

namespace place {

namespace {

// The open diary table with its two indexes, while the screen runs.
TableHandle& Book() { return TheScreenState().Book; }

constexpr char kTextFields[10][4] = {"Z1", "Z2", "Z3", "Z4", "Z5", "Z6", "Z7", "Z8", "Z9", "Z10"};

// ---- Layout ---------------------------------------------------------------------

// The three key lines at column 13, rows 21 to 23, white on cyan.
void DrawStatusLines() {
  const std::string updown{kArrowUp, kArrowDown};
  const std::string pm(1, kPlusMinus);
  Put(13, 21, "   " + updown + " cursor      " + pm + " 1      F1 Help     ^F5 Edit Text   ",
      kWhiteOnCyan);
  Put(13, 22, "   PgUp/PgDn      " + pm + "10      F3 Search   ^F6 Add  Text   ", kWhiteOnCyan);
  Put(13, 23, "  ^PgUp/PgDn  First/Last   F4 Index    ESC Escape      ", kWhiteOnCyan);
}

// The blue value boxes of the entry, empty.
void BlankBoxes() {
  Blank(15, 5, 17, kWhiteOnBlue);
  Blank(45, 5, 12, kWhiteOnBlue);
  Blank(67, 5, 10, kWhiteOnBlue);
  Blank(15, 7, 42, kWhiteOnBlue);
  for (int row = 10; row <= 19; ++row) Blank(5, row, 72, kWhiteOnBlue);
}

// Frame, labels, blue boxes, title and key lines on the light grey screen.
void DrawLayout() {
  DrawFrame(3, 0);
  Put(5, 5, "Key word ", kBlackOnGrey);
  Put(38, 5, "Date ", kBlackOnGrey);
  Put(61, 5, "Time", kBlackOnGrey);
  Put(5, 7, "Subject", kBlackOnGrey);
  Put(5, 9, "Text", kBlackOnGrey);
  BlankBoxes();
  Put(5, 2, " ASTRONOMICAL DIARY ", kWhiteOnRed);
  DrawStatusLines();
}

// The yellow label names the master index; true in key-word mode.
bool DrawIndexMarker() {
  std::string name = Book() ? Book().MasterIndexName() : "";
  bool keyword = name.size() >= 12 && name.compare(name.size() - 12, 12, "MYBKNDX1.TBX") == 0;
  Put(5, 5, "Key word", keyword ? kYellowOnGrey : kBlackOnGrey);
  Put(38, 5, "Date", keyword ? kBlackOnGrey : kYellowOnGrey);
  return keyword;
}

// The page count white on magenta; "?" when the table is not open, as the
// entries on disk are not known then.
void ShowPages() {
  char count[8] = "   ?";
  if (Book()) std::snprintf(count, sizeof count, "%4d", static_cast<int>(Book().RecordCount()));
  Put(63, 2, std::string(" Pages : ") + count + " ", kWhiteOnMagenta);
}

// The current entry white on blue, then the page count.
void ShowRecord() {
  if (Book() && Book().RecordCount() > 0) {
    Put(46, 5, Book().Get("DATE"), kWhiteOnBlue);
    Put(68, 5, Book().Get("TIME"), kWhiteOnBlue);
    Put(16, 5, Book().Get("KEYWORD"), kWhiteOnBlue);
    Put(16, 7, Book().Get("TITEL"), kWhiteOnBlue);
    for (int i = 0; i < 10; ++i) Put(6, 10 + i, Book().Get(kTextFields[i]), kWhiteOnBlue);
  } else {
    // No entry to show (an empty diary, or a table that cannot be opened).
    BlankBoxes();
  }
  ShowPages();
}

// The line of a table operation that failed (ScreenState::TroubleLine), at
// column 23, row 24 in yellow on cyan, shown until the next one ("": none).
void ShowTrouble(const std::string& line) {
  TheScreenState().TroubleLine = line;
  Blank(23, 24, 50, kBlackOnGrey);
  if (!line.empty()) Put(23, 24, line, kYellowOnCyan);
}

// Light grey screen with the layout, the current entry, the marker and the
// trouble line.
void RedrawScreen() {
  ClearTo(7);
  DrawLayout();
  ShowRecord();
  DrawIndexMarker();
  ShowTrouble(TheScreenState().TroubleLine);
}

// ---- Opening and saving ----------------------------------------------------------------

// MYBOOK with MYBKNDX1 (KEYWORD) and MYBKNDX2 (SORTDATE, the master); first entry.
void OpenBook() {
  Book().OpenWithIndexes("MYBOOK", {{"MYBKNDX1", "KEYWORD"}, {"MYBKNDX2", "SORTDATE"}});
  if (Book() && Book().RecordCount() > 0) Book().GoTop();
}

void RemoveIndexFiles() {
  DeleteIfPresent("MYBKNDX1.TBX");
  DeleteIfPresent("MYBKNDX2.TBX");
}

// Closes, removes both index files, opens again (rebuilding them), back to the entry.
void SortAndSave() {
  Put(28, 21, "   Sort and Save ", kYellowOnCyan);
  std::int32_t record = Book() ? Book().RecNo() : 0;
  Book().Close();
  RemoveIndexFiles();
  OpenBook();
  if (Book() && record > 0) Book().GoTo(record);
  DrawStatusLines();
}

// The engine's error code, taken with its file name; 0 when none.
int TakeError() {
  const int code = db::TakeDbError();
  db::TakeDbErrorFile();
  return code;
}

// After an engine error the engine refuses all work: the error is taken, the
// table closed and both index files removed (they may be half-written), then
// the table is opened again, which builds them afresh, so that the screen shows
// what is on disk. When that fails too, no table is left. Returns the code of
// the error, 0 when none was pending (then nothing is done).
int Recover() {
  const int code = TakeError();
  if (code == 0) return 0;
  Book().Close();
  TakeError();
  RemoveIndexFiles();
  OpenBook();
  if (TakeError() != 0) {
    Book().Close();
    TakeError();
    RemoveIndexFiles();
  }
  return code;
}

// Opens the table when it is not open; when it cannot be opened, says so.
bool BookOpen() {
  if (!Book()) OpenBook();
  const int code = Recover();
  if (!Book()) {
    ShowTrouble("  Diary cannot be opened (error " + std::to_string(code) + ") !  ");
    return false;
  }
  return true;
}

// ---- Forms --------------------------------------------------------------------------------

platform::FormField Field(int id, int column, int row, const std::string& picture,
                          const std::string& value) {
  platform::FormField f;
  f.Id = id;
  f.Column = column;
  f.Row = row;
  f.Picture = picture;
  f.Width = static_cast<int>(picture.size());
  f.Value = value;
  return f;
}

// A date field "mm/dd/yyyy" at column 46, row 5.
platform::FormField DateField(int id, const std::string& value) {
  platform::FormField f = Field(id, 46, 5, "", value);
  f.Date = true;
  f.Width = 10;
  return f;
}

// The message of the first five fields, shown when the cursor enters one.
void ShowFieldMessage(int id) {
  static constexpr char kMessages[][36] = {
      "  Enter Key word                   ", "  Enter Date                       ",
      "  Enter Time                       ", "  Enter Subject                    ",
      "  Enter Text                      "};
  if (id >= 1 && id <= 5) Put(23, 21, kMessages[id - 1], kYellowOnCyan);
}

// An entry's texts in the order of the form: key word, date, time, subject and
// the ten text lines.
using EntryTexts = std::vector<std::string>;

// The current record's entry.
EntryTexts StoredEntry() {
  EntryTexts e = {Book().Get("KEYWORD"), Book().Get("DATE"), Book().Get("TIME"),
                  Book().Get("TITEL")};
  for (const char* field : kTextFields) e.push_back(Book().Get(field));
  return e;
}

// The entry form with the start values; `typed` receives the texts as left.
platform::FormEnd RunEntryForm(const EntryTexts& start, EntryTexts* typed) {
  for (int row = 21; row <= 23; ++row) Blank(13, row, 60, kBlackOnGrey);
  Put(23, 23, std::string("  ") + kArrowUp + kArrowDown + " cursor    <Ctrl-Enter> Save  ",
      kWhiteOnCyan);
  platform::Form form(platform::FormColours{0x70, 0x1F, 0x5E, 0x74});
  form.DefinePictureChar('1', " 01");
  form.DefinePictureChar('2', " 012");
  form.DefinePictureChar('5', "012345");
  form.DefinePictureChar('9', "0123456789");
  form.AddField(Field(1, 16, 5, std::string(15, 'X'), start[0]));
  form.AddField(DateField(2, start[1]));
  form.AddField(Field(3, 68, 5, "29:59:59", start[2]));
  form.AddField(Field(4, 16, 7, std::string(40, 'X'), start[3]));
  for (int i = 0; i < 10; ++i) {
    form.AddField(
        Field(5 + i, 6, 10 + i, std::string(70, 'X'), start[4 + static_cast<std::size_t>(i)]));
  }
  form.SetEnterCallback(ShowFieldMessage);
  const platform::FormEnd end = form.Run();
  typed->clear();
  for (int i = 0; i < form.FieldCount(); ++i) typed->push_back(form.Text(i));
  Blank(20, 23, 50, kBlackOnGrey);
  Blank(23, 21, 35, kBlackOnGrey);
  return end;
}

// Writes the entry into the current record, the key word in upper case and
// SORTDATE made from the date and time, and replaces the record.
void PutEntry(EntryTexts entry) {
  shell::UpperCaseInPlace(entry[0]);
  Book().Put("DATE", entry[1]);
  Book().Put("TIME", entry[2]);
  Book().Put("TITEL", entry[3]);
  Book().Put("KEYWORD", entry[0]);
  for (int i = 0; i < 10; ++i) Book().Put(kTextFields[i], entry[4 + static_cast<std::size_t>(i)]);
  Book().Put("SORTDATE", SortDate(entry[1], entry[2]));
  Book().Replace();
}

// True when record number `record` holds the entry as PutEntry writes it
// (trailing blanks aside). Leaves that record current.
bool Holds(std::int32_t record, EntryTexts entry) {
  if (!Book() || record < 1 || record > Book().RecordCount()) return false;
  Book().GoTo(record);
  shell::UpperCaseInPlace(entry[0]);
  auto trimmed = [](std::string text) { return text.erase(text.find_last_not_of(' ') + 1); };
  const EntryTexts stored = StoredEntry();
  bool same = TakeError() == 0;
  for (std::size_t i = 0; i < entry.size(); ++i)
    same = same && trimmed(stored[i]) == trimmed(entry[i]);
  return same;
}

// Ctrl+F5 (new_entry false) and Ctrl+F6 after appending (true). A save that
// fails says so on the trouble line and gives the form back with the entry as
// typed: Ctrl+Enter tries again (on the same record; for a new entry on the
// record appended for it, when that one is on disk), Escape drops the entry.
void EditEntry(bool new_entry) {
  if (!BookOpen()) return;
  const std::int32_t shown = Book().RecNo();  // current again when the entry is dropped
  std::int32_t record = shown;
  EntryTexts start;
  if (new_entry) {
    record = Book().RecordCount() + 1;
    Book().AppendBlank();
    start = EntryTexts(14);
    start[1] = DiaryDate(DateStamp());
    start[2] = TimeStamp();
  } else if (Book().RecordCount() == 0) {
    return;
  } else {
    start = StoredEntry();
  }
  EntryTexts typed;
  RunEntryForm(start, &typed);
  for (;;) {
    PutEntry(typed);
    SortAndSave();
    const int code = Recover();
    // Stored after all when only an index file failed (built afresh since).
    if (code == 0 || Holds(record, typed)) break;
    ShowPages();
    ShowTrouble("  Entry not saved (error " + std::to_string(code) + ") !  ESC drops it  ");
    if (RunEntryForm(typed, &typed) == platform::FormEnd::kEscaped) {
      if (Book() && shown > 0 && shown <= Book().RecordCount()) Book().GoTo(shown);
      break;
    }
    if (!BookOpen()) continue;  // the next save fails, and says so, again
    if (new_entry && record > Book().RecordCount()) {
      record = Book().RecordCount() + 1;
      Book().AppendBlank();
    } else {
      Book().GoTo(record);
    }
  }
  ShowTrouble("");
}

// F3: the key word as typed, or a date as year, month, day and "000000".
void Search() {
  DrawLayout();
  bool keyword = DrawIndexMarker();
  platform::Form form(platform::FormColours{0x70, 0x1F, 0x1B, 0x74});
  if (keyword) {
    form.AddField(Field(1, 16, 5, std::string(15, 'X'), ""));
  } else {
    form.AddField(DateField(1, DiaryDate(DateStamp())));
  }
  form.Run();
  DrawIndexMarker();
  if (!Book() || Book().RecordCount() == 0) return;
  std::string key = keyword ? form.Text(0) : DateSearchKey(form.Text(0));
  Book().BlankBuffer();
  Book().Put(Book().MasterKeyFieldName(), key);
  Book().SeekBuffer();
}

// F1: the help text on blue until a key, then the screen again.
void HelpScreen() {
  ClearTo(1);
  const std::string sq(1, kSquare);
  Put(5, 2, " " + sq + "  HELP SCREEN " + sq + " ", kWhiteOnMagenta);
  const std::string lines[] = {
      " " + sq + "  F1  Help Screen",
      " " + sq + "  F3  Searching Key word or Date",
      " " + sq + "  F4  Select Index Key word / Date ",
      " " + sq + " ^F5  Edit Diary                   (^F5 = Ctrl-F5)",
      " " + sq + " ^F6  Add new Text to Diary        (^F6 = Ctrl-F6)",
      " " + sq + " ESC  Escape",
  };
  for (int i = 0; i < 6; ++i) Put(5, 5 + 2 * i, lines[i], kYellowOnBlue);
  Put(5, 22, " Datafile : MYBOOK.DBF        Indexfiles : MYBKNDX1.TBX / MYBKNDX2.TBX",
      kWhiteOnBlue);
  Put(52, 24, "Press Enter to continue", kBlinkLightRedOnBlue);
  const platform::OfferedKeysScope offered({{"Enter"}, false, "Enter"});
  platform::ReadKeyWhole();
  RedrawScreen();
}

// Leaving: an error left pending would stop every later engine operation,
// also in the location screen: it is cleared so that the table can be closed,
// and as the index files may be half-written then, they are removed and the
// next entry builds them afresh.
void CloseBook() {
  bool failed = db::TakeDbError() != 0;
  db::TakeDbErrorFile();
  Book().Close();
  failed = db::TakeDbError() != 0 || failed;
  db::TakeDbErrorFile();
  if (failed) RemoveIndexFiles();
}

}  // namespace

void DiaryScreen() {
  namespace k = platform::keys;
  DatabaseScreen screen;
  screen.Table = &Book();
  screen.DrawLayout = DrawLayout;
  screen.Enter = [] {
    if (BookOpen() && Book().RecordCount() > 0) Book().GoBottom();
    DrawIndexMarker();
    ShowRecord();
  };
  screen.DrawIndexMarker = [] { DrawIndexMarker(); };
  screen.DrawRecord = ShowRecord;
  screen.Keys = {
      {kEscapeKey, LeaveScreen},
      {Extended(k::kF1), Stay(HelpScreen)},
      {Extended(k::kF3), Stay(Search)},
      {Extended(k::kCtrlF5), Stay([] { EditEntry(false); })},
      {Extended(k::kCtrlF6), Stay([] { EditEntry(true); })},
  };
  screen.Leave = CloseBook;
  RunDatabaseScreen(screen);
}

}  // namespace place
