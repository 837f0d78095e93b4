// The text-mode data-entry toolkit: forms of prompted fields with picture masks.
//
// A form is a list of fields, each with an optional prompt, a position on the
// 80x25 text screen, a picture, a width and a start value. Run() shows the
// prompts and fields and lets the user edit them until the form ends; Text()
// then gives each field's text (always `width` characters long).
//
// Pictures. Position i of the text follows picture character i:
//   X  any character            9  a digit
//   7  "+" or "-"               5  a digit 0 to 5
//   8  a digit 0 to 8           2  a blank or a digit 0 to 2
//   1  a blank, 0 or 1
// Further picture characters may be bound to a set of allowed characters with
// DefinePictureChar (this also rebinds the ones above, for one form). Every other
// picture character is a fixed literal: it is shown and kept, and the cursor
// skips it. Positions beyond the picture (a width longer than the picture) are
// fixed blanks. A date field has the picture "mm/dd/yyyy": digits with fixed
// "/", checked as a calendar date when the cursor leaves it or the form ends.
//
// Start values. A value at least as long as the picture is laid in position by
// position (literal positions keep the picture's character); a shorter value is
// poured into the editable positions in order (so "+0081236" fills the eight
// editable places of " 7 199° 59' 59\" "), and the places left over are blank.
//
// Keys:
//   Up, Shift+Tab          previous field (from the first: the last)
//   Down, Tab              next field (from the last: the first)
//   Enter                  next field; on the last field it ends the form
//   Ctrl+Enter             ends the form
//   Escape                 ends the form
//   Left, Right            previous / next editable place
//   Home, End              first editable place / after the last non-blank one
//   Backspace              deletes the character before the cursor
//   Delete                 deletes the character under the cursor
//   Insert                 switches between overwriting and inserting
// A field with ClearOnType starts a new entry when the first key after entering
// it is a character the picture takes: its editable places are blanked before the
// character goes in, so a short entry leaves nothing of the old text behind. Any
// other key first (a cursor key, Backspace, ...) edits the old text as usual.
// Deleting and inserting shift the characters of one run of editable places
// (places not separated by a literal); a character the picture refuses at its
// new place becomes a blank. A typed character that the picture refuses at the
// cursor is ignored.
//
// Checks. A field is complete when it is not required or holds a non-blank
// editable character, and, for a date field, when it is blank (and not required)
// or a calendar date. Moving to another field or ending the form with Enter or
// Ctrl+Enter from an incomplete field shows a message on the message row and
// keeps the cursor in that field, back on its first editable place (so a
// refused date is typed again from its start); Ctrl+Enter also checks every
// other field first. Escape
// ends at once: any incomplete field then gets its start value back, so a form
// never hands back a bad date or an empty required field.
//
// Colours: four text attributes, for the prompts, the fields, the field being
// edited and the messages. A callback runs each time the cursor enters a field
// (also the first one when the form starts). The text cursor is shown while the
// form runs (underline when overwriting, a block when inserting) and the cursor
// shape found at the start is restored at the end.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform {

// The four text attributes of a form.
struct FormColours {
  std::uint8_t Prompt = 0x70;
  std::uint8_t Field = 0x1F;
  std::uint8_t Active = 0x5E;
  std::uint8_t Message = 0x74;
};

// One field of a form.
struct FormField {
  int Id = 0;            // the caller's number, passed to the callback
  std::string Prompt;    // empty: no prompt
  int PromptColumn = 0;  // 1-based screen position of the prompt
  int PromptRow = 0;
  int Column = 1;  // 1-based screen position of the field
  int Row = 1;
  std::string Picture;  // picture characters (code page 437)
  int Width = 0;        // 0: the picture's length
  bool Required = false;
  bool Date = false;         // date field "mm/dd/yyyy" (picture set by AddField)
  bool ClearOnType = false;  // the first character typed after entering the field
                             // blanks its editable places first (a new entry)
  std::string Value;         // start value
};

// How a form ended.
enum class FormEnd : std::uint8_t {
  kAccepted,  // Ctrl+Enter, or Enter on the last field
  kEscaped,   // Escape
};

// True when the text "mm/dd/yyyy" is a calendar date of the Gregorian calendar
// (month 1..12, day within the month, year 1..9999).
bool IsCalendarDate(const std::string& mmddyyyy);

// A form of fields. Purpose: the prompted data entry of the database screens,
// as a state machine that Run() feeds from the keyboard (tests may feed it
// key by key with Start and Key).
class Form {
 public:
  explicit Form(FormColours colours = {});

  // Binds a picture character to the characters it accepts ("" accepts none).
  void DefinePictureChar(char picture_char, const std::string& allowed);
  // Adds a field at the end of the form and returns its index (0-based).
  int AddField(FormField field);
  // Called with the field's id each time the cursor enters a field.
  void SetEnterCallback(std::function<void(int id)> callback);

  // Shows the form and edits it until it ends.
  FormEnd Run();

  // The state machine behind Run(). Start shows the form and enters the first
  // field; Key handles one key (extended: the second code of a 0-prefixed key)
  // and returns true when the form has ended; Finish restores the cursor.
  void Start();
  bool Key(std::uint8_t code, bool extended);
  void Finish();
  FormEnd Result() const { return result_; }

  // Field texts, each `width` characters.
  const std::string& Text(int index) const;
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  // Index of the field being edited and the cursor's place in it (0-based).
  int CurrentField() const { return current_; }
  int CursorPlace() const { return place_; }
  bool Inserting() const { return insert_; }
  // The message shown now ("" when none).
  const std::string& Message() const { return message_; }

 private:
  struct Entry {
    FormField Field;
    std::string Text;  // width characters
  };
  bool Editable(const Entry& e, int place) const;
  bool Accepts(const Entry& e, int place, std::uint8_t ch) const;
  int FirstPlace(const Entry& e) const;
  int LastPlace(const Entry& e) const;
  int NextPlace(const Entry& e, int place) const;  // -1 at the end
  int PrevPlace(const Entry& e, int place) const;  // -1 at the start
  std::string CheckField(const Entry& e) const;    // "" when complete
  void Draw(int index, bool active);
  void ShowCursor();
  void EnterField(int index);
  void Refuse(const std::string& why);  // stays: cursor to the field's start, message
  bool LeaveTo(int index);              // false: stays (message shown)
  bool EndForm(FormEnd how);            // true: ended
  void ShowMessage(const std::string& text);
  void ClearMessage();
  void TypeChar(std::uint8_t ch);
  void DeleteAt(int place);
  std::string LaidIn(const Entry& e, const std::string& value) const;

  FormColours colours_;
  std::map<std::uint8_t, std::string> picture_chars_;
  std::vector<Entry> fields_;
  std::function<void(int)> on_enter_;
  // Row of the one-line messages, written centred; the cells under them come back
  // with the next key.
  static constexpr int kMessageRow = 25;
  int current_ = 0;
  int place_ = 0;
  bool insert_ = false;
  bool fresh_ = false;  // no key yet since the current field was entered
  bool ended_ = false;
  FormEnd result_ = FormEnd::kEscaped;
  std::string message_;
  std::vector<std::uint8_t> saved_message_cells_;  // char, attr pairs of the message row
  int saved_cursor_start_ = 6, saved_cursor_end_ = 7;
};

}  // namespace platform
