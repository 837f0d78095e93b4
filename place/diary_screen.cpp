// The astronomical diary screen (see diary_screen.h).
#include "place/diary_screen.h"

#include <cstdio>
#include <string>

#include "db/errors.h"
#include "place/place_fields.h"
#include "place/table_access.h"
#include "place/text_layout.h"
#include "platform/forms.h"
#include "platform/keyboard.h"
#include "platform/textscreen.h"
#include "shell/diskfiles.h"
#include "shell/textmode.h"

namespace place {

namespace {

// The open diary table with its two indexes, while the screen runs.
TableHandle Book;
bool Leave = false;

const char* const kTextFields[10] = {"Z1", "Z2", "Z3", "Z4", "Z5", "Z6", "Z7", "Z8", "Z9", "Z10"};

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
  std::string name = Book ? Book.MasterIndexName() : "";
  bool keyword = name.size() >= 12 && name.compare(name.size() - 12, 12, "MYBKNDX1.TBX") == 0;
  Put(5, 5, "Key word", keyword ? kYellowOnGrey : kBlackOnGrey);
  Put(38, 5, "Date", keyword ? kBlackOnGrey : kYellowOnGrey);
  return keyword;
}

// The current entry white on blue, then the page count white on magenta.
void ShowRecord() {
  if (Book && Book.RecordCount() > 0) {
    Put(46, 5, Book.Get("DATE"), kWhiteOnBlue);
    Put(68, 5, Book.Get("TIME"), kWhiteOnBlue);
    Put(16, 5, Book.Get("KEYWORD"), kWhiteOnBlue);
    Put(16, 7, Book.Get("TITEL"), kWhiteOnBlue);
    for (int i = 0; i < 10; ++i) Put(6, 10 + i, Book.Get(kTextFields[i]), kWhiteOnBlue);
  } else {
    // No entry to show (an empty diary, or a save failed and the table could
    // not be opened again): what a form left in the boxes was not stored.
    BlankBoxes();
  }
  char pages[8];
  std::snprintf(pages, sizeof pages, "%4d ", Book ? static_cast<int>(Book.RecordCount()) : 0);
  Put(63, 2, std::string(" Pages : ") + pages, kWhiteOnMagenta);
}

// Light grey screen with the layout, the current entry and the marker.
void RedrawScreen() {
  ClearTo(7);
  DrawLayout();
  ShowRecord();
  DrawIndexMarker();
}

// ---- Opening and saving ----------------------------------------------------------------

// MYBOOK with MYBKNDX1 (KEYWORD) and MYBKNDX2 (SORTDATE, the master); first entry.
void OpenBook() {
  Book.OpenWithIndexes("MYBOOK", {{"MYBKNDX1", "KEYWORD"}, {"MYBKNDX2", "SORTDATE"}});
  if (Book && Book.RecordCount() > 0) Book.GoTop();
}

// Closes, removes both index files, opens again (rebuilding them), back to the entry.
void SortAndSave() {
  Put(28, 21, "   Sort and Save ", kYellowOnCyan);
  std::int32_t record = Book ? Book.RecNo() : 0;
  Book.Close();
  DeleteIfPresent("MYBKNDX1.TBX");
  DeleteIfPresent("MYBKNDX2.TBX");
  OpenBook();
  if (Book && record > 0) Book.GoTo(record);
  DrawStatusLines();
}

// ---- Forms --------------------------------------------------------------------------------

platform::FormField Field(int id, int column, int row, const std::string& picture,
                          const std::string& value) {
  platform::FormField f;
  f.id = id;
  f.column = column;
  f.row = row;
  f.picture = picture;
  f.width = static_cast<int>(picture.size());
  f.value = value;
  return f;
}

// A date field "mm/dd/yyyy" at column 46, row 5.
platform::FormField DateField(int id, const std::string& value) {
  platform::FormField f = Field(id, 46, 5, "", value);
  f.date = true;
  f.width = 10;
  return f;
}

// The message of the first five fields, shown when the cursor enters one.
void ShowFieldMessage(int id) {
  static const char* const kMessages[] = {
      "  Enter Key word                   ", "  Enter Date                       ",
      "  Enter Time                       ", "  Enter Subject                    ",
      "  Enter Text                      "};
  if (id >= 1 && id <= 5) Put(23, 21, kMessages[id - 1], kYellowOnCyan);
}

// Ctrl+F5 (new_entry false) and Ctrl+F6 after appending (true).
void EditEntry(bool new_entry) {
  if (!Book) return;
  if (new_entry) {
    Book.AppendBlank();
  } else if (Book.RecordCount() == 0) {
    return;
  }
  for (int row = 21; row <= 23; ++row) Blank(13, row, 60, kBlackOnGrey);
  Put(23, 23, std::string("  ") + kArrowUp + kArrowDown + " cursor    <Ctrl-Enter> Save  ",
      kWhiteOnCyan);
  platform::Form form(platform::FormColours{0x70, 0x1F, 0x5E, 0x74});
  form.DefinePictureChar('1', " 01");
  form.DefinePictureChar('2', " 012");
  form.DefinePictureChar('5', "012345");
  form.DefinePictureChar('9', "0123456789");
  auto start = [&](const char* name) { return new_entry ? std::string() : Book.Get(name); };
  form.AddField(Field(1, 16, 5, std::string(15, 'X'), start("KEYWORD")));
  form.AddField(DateField(2, new_entry ? DiaryDate(shell::DateStamp()) : Book.Get("DATE")));
  form.AddField(Field(3, 68, 5, "29:59:59", new_entry ? shell::TimeStamp() : Book.Get("TIME")));
  form.AddField(Field(4, 16, 7, std::string(40, 'X'), start("TITEL")));
  for (int i = 0; i < 10; ++i) {
    form.AddField(Field(5 + i, 6, 10 + i, std::string(70, 'X'), start(kTextFields[i])));
  }
  form.SetEnterCallback(ShowFieldMessage);
  form.Run();

  std::string keyword = form.Text(0);
  shell::UpperCaseInPlace(keyword);
  Book.Put("DATE", form.Text(1));
  Book.Put("TIME", form.Text(2));
  Book.Put("TITEL", form.Text(3));
  Book.Put("KEYWORD", keyword);
  for (int i = 0; i < 10; ++i) Book.Put(kTextFields[i], form.Text(4 + i));
  Book.Put("SORTDATE", SortDate(form.Text(1), form.Text(2)));
  Book.Replace();
  Blank(20, 23, 50, kBlackOnGrey);
  Blank(23, 21, 35, kBlackOnGrey);
  SortAndSave();
}

// F3: the key word as typed, or a date as year, month, day and "000000".
void Search() {
  DrawLayout();
  bool keyword = DrawIndexMarker();
  platform::Form form(platform::FormColours{0x70, 0x1F, 0x1B, 0x74});
  if (keyword) {
    form.AddField(Field(1, 16, 5, std::string(15, 'X'), ""));
  } else {
    form.AddField(DateField(1, DiaryDate(shell::DateStamp())));
  }
  form.Run();
  DrawIndexMarker();
  if (!Book || Book.RecordCount() == 0) return;
  std::string key = keyword ? form.Text(0) : DateSearchKey(form.Text(0));
  Book.BlankBuffer();
  Book.Put(Book.MasterKeyFieldName(), key);
  Book.SeekBuffer();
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
  if (platform::ReadKey() == 0) platform::ReadKey();  // an extended key is read whole
  RedrawScreen();
}

// One key of the loop (extended: the second code of a 0-prefixed key).
void HandleKey(std::uint8_t code, bool extended) {
  namespace k = platform::keys;
  if (!extended) {
    if (code == k::kEscape || code == k::kBackspace) Leave = true;
    return;
  }
  if (Book.MoveByKey(code)) return;
  switch (code) {
    case k::kF1: HelpScreen(); break;
    case k::kF3: Search(); break;
    case k::kF4:
      Book.NextIndex();
      DrawIndexMarker();
      break;
    case k::kCtrlF5: EditEntry(false); break;
    case k::kCtrlF6: EditEntry(true); break;
    case k::kF9: Leave = true; break;
    default: break;
  }
}

}  // namespace

// Entry, key loop and leaving of the screen (see diary_screen.h).
void DiaryScreen() {
  Leave = false;
  if (!shell::DirectoryWritable()) {
    ShowWriteProtected();
  } else {
    ClearTo(7);
    DrawLayout();
    shell::HideCursor();
    OpenBook();
    if (Book && Book.RecordCount() > 0) Book.GoBottom();
    DrawIndexMarker();
    ShowRecord();
    while (!Leave) {
      std::uint8_t code = platform::ReadKey();
      bool extended = false;
      if (code == 0) {
        code = platform::ReadKey();
        extended = true;
      }
      HandleKey(code, extended);
      ShowRecord();
    }
    // An error left pending would stop every later engine operation, also in
    // the location screen: it is cleared so that the table can be closed, and
    // as the index files may be half-written then, they are removed and the
    // next entry builds them afresh.
    bool failed = db::TakeDbError() != 0;
    db::TakeDbErrorFile();
    Book.Close();
    failed = db::TakeDbError() != 0 || failed;
    db::TakeDbErrorFile();
    if (failed) {
      DeleteIfPresent("MYBKNDX1.TBX");
      DeleteIfPresent("MYBKNDX2.TBX");
    }
    platform::SetTextBackground(0);
    platform::ClearScreen();
  }
  DeleteIfPresent("MEMO.TMP");
}

}  // namespace place
