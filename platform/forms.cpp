// The text-mode data-entry toolkit (see forms.h).
#include "platform/forms.h"

#include <algorithm>

#include "platform/keyboard.h"
#include "platform/offered_keys.h"
#include "platform/textscreen.h"

namespace platform {

namespace {

constexpr char kDatePicture[] = "mm/dd/yyyy";

bool IsDigit(std::uint8_t ch) { return ch >= '0' && ch <= '9'; }

// Every character code 32..255 but 127: what "X" accepts.
std::string AnyCharacter() {
  std::string all;
  for (int c = 32; c <= 255; ++c) {
    if (c != 127) all.push_back(static_cast<char>(c));
  }
  return all;
}

}  // namespace

// "mm/dd/yyyy" -> true for a Gregorian calendar date with year 1..9999.
bool IsCalendarDate(const std::string& text) {
  if (text.size() != 10 || text[2] != '/' || text[5] != '/') return false;
  for (int i : {0, 1, 3, 4, 6, 7, 8, 9}) {
    if (!IsDigit(static_cast<std::uint8_t>(text[i]))) return false;
  }
  int month = (text[0] - '0') * 10 + (text[1] - '0');
  int day = (text[3] - '0') * 10 + (text[4] - '0');
  int year = std::stoi(text.substr(6, 4));
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  int days = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  return day <= days;
}

// The built-in picture characters; no fields yet.
Form::Form(FormColours colours) : colours_(colours) {
  picture_chars_['X'] = AnyCharacter();
  picture_chars_['9'] = "0123456789";
  picture_chars_['7'] = "+-";
  picture_chars_['5'] = "012345";
  picture_chars_['8'] = "012345678";
  picture_chars_['2'] = " 012";
  picture_chars_['1'] = " 01";
}

void Form::DefinePictureChar(char picture_char, const std::string& allowed) {
  picture_chars_[static_cast<std::uint8_t>(picture_char)] = allowed;
}

// The field's text starts as its value laid into the picture.
int Form::AddField(FormField field) {
  if (field.Date) field.Picture = kDatePicture;
  field.Width = std::max<int>(field.Width, static_cast<int>(field.Picture.size()));
  Entry entry{field, ""};
  entry.Text = LaidIn(entry, field.Value);
  fields_.push_back(std::move(entry));
  return static_cast<int>(fields_.size()) - 1;
}

void Form::SetEnterCallback(std::function<void(int id)> callback) {
  on_enter_ = std::move(callback);
}

const std::string& Form::Text(int index) const { return fields_.at(index).Text; }

// ---- Places --------------------------------------------------------------------

// Place (0-based) -> whether the user may type there.
bool Form::Editable(const Entry& e, int place) const {
  if (place < 0 || place >= static_cast<int>(e.Field.Picture.size())) return false;
  std::uint8_t p = static_cast<std::uint8_t>(e.Field.Picture[place]);
  if (e.Field.Date) return p == 'm' || p == 'd' || p == 'y';
  return picture_chars_.count(p) != 0;
}

// Whether the picture takes the character at the place.
bool Form::Accepts(const Entry& e, int place, std::uint8_t ch) const {
  if (!Editable(e, place)) return false;
  if (e.Field.Date) return IsDigit(ch);
  const std::string& allowed = picture_chars_.at(static_cast<std::uint8_t>(e.Field.Picture[place]));
  return allowed.find(static_cast<char>(ch)) != std::string::npos;
}

// The first / last editable place of a field (0 when it has none).
int Form::FirstPlace(const Entry& e) const {
  for (int p = 0; p < e.Field.Width; ++p) {
    if (Editable(e, p)) return p;
  }
  return 0;
}

int Form::LastPlace(const Entry& e) const {
  for (int p = e.Field.Width - 1; p >= 0; --p) {
    if (Editable(e, p)) return p;
  }
  return 0;
}

// The editable place after / before `place`, or -1.
int Form::NextPlace(const Entry& e, int place) const {
  for (int p = place + 1; p < e.Field.Width; ++p) {
    if (Editable(e, p)) return p;
  }
  return -1;
}

int Form::PrevPlace(const Entry& e, int place) const {
  for (int p = place - 1; p >= 0; --p) {
    if (Editable(e, p)) return p;
  }
  return -1;
}

// Value -> text of the field's width (see "Start values" in forms.h).
std::string Form::LaidIn(const Entry& e, const std::string& value) const {
  const std::string& picture = e.Field.Picture;
  std::string text(static_cast<std::size_t>(e.Field.Width), ' ');
  for (std::size_t p = 0; p < picture.size(); ++p) {
    if (!Editable(e, static_cast<int>(p))) text[p] = picture[p];
  }
  if (value.size() >= picture.size()) {
    for (std::size_t p = 0; p < picture.size(); ++p) {
      if (Editable(e, static_cast<int>(p))) text[p] = value[p];
    }
  } else {
    std::size_t k = 0;
    for (std::size_t p = 0; p < picture.size() && k < value.size(); ++p) {
      if (Editable(e, static_cast<int>(p))) text[p] = value[k++];
    }
  }
  return text;
}

// "" when the field may be left, else the message that says why not.
std::string Form::CheckField(const Entry& e) const {
  bool blank = true;
  for (int p = 0; p < e.Field.Width; ++p) {
    if (Editable(e, p) && e.Text[p] != ' ') blank = false;
  }
  if (blank) return e.Field.Required ? " This field is required ! " : "";
  if (e.Field.Date && !IsCalendarDate(e.Text.substr(0, 10))) {
    return " " + e.Text.substr(0, 10) + " is no valid date ( mm/dd/yyyy ) ";
  }
  return "";
}

// ---- Screen --------------------------------------------------------------------

// Writes a field's text in the field or the active attribute.
void Form::Draw(int index, bool active) {
  const Entry& e = fields_[index];
  WriteTextAt(e.Field.Column, e.Field.Row, e.Text, active ? colours_.Active : colours_.Field);
}

// Text cursor on the current place: underline, or a block when inserting.
void Form::ShowCursor() {
  if (fields_.empty()) return;
  const Entry& e = fields_[current_];
  GotoXY(e.Field.Column + place_, e.Field.Row);
  SetCursorShape(insert_ ? 0 : 6, 7);
}

// Centred message on the message row; the cells under it are kept.
void Form::ShowMessage(const std::string& text) {
  ClearMessage();
  std::string shown = text.substr(0, kTextColumns);
  saved_message_cells_.clear();
  for (int c = 1; c <= kTextColumns; ++c) {
    TextCell cell = ReadCell(c, kMessageRow);
    saved_message_cells_.push_back(cell.Ch);
    saved_message_cells_.push_back(cell.Attr);
  }
  int column = 1 + (kTextColumns - static_cast<int>(shown.size())) / 2;
  WriteTextAt(column, kMessageRow, shown, colours_.Message);
  message_ = text;
  ShowCursor();
}

// Puts back the cells under the message, if one is shown.
void Form::ClearMessage() {
  if (message_.empty()) return;
  for (int c = 1; c <= kTextColumns; ++c) {
    std::string ch(1, static_cast<char>(saved_message_cells_[2 * (c - 1)]));
    WriteTextAt(c, kMessageRow, ch, saved_message_cells_[2 * (c - 1) + 1]);
  }
  message_.clear();
  saved_message_cells_.clear();
}

// ---- Moving between fields --------------------------------------------------------

// Makes a field current: first place, active colour, callback, cursor.
void Form::EnterField(int index) {
  current_ = index;
  place_ = FirstPlace(fields_[index]);
  fresh_ = true;
  Draw(index, true);
  if (on_enter_) on_enter_(fields_[index].Field.Id);
  ShowCursor();
}

// Keeps the cursor in the current field, which is incomplete: back on its
// first place, so that a refused date or entry is typed again from its start,
// and shows why.
void Form::Refuse(const std::string& why) {
  place_ = FirstPlace(fields_[current_]);
  ShowMessage(why);
}

// Moves to another field when the current one is complete.
bool Form::LeaveTo(int index) {
  std::string why = CheckField(fields_[current_]);
  if (!why.empty()) {
    Refuse(why);
    return false;
  }
  Draw(current_, false);
  EnterField(index);
  return true;
}

// Ends the form (see "Checks" in forms.h); false when it stays open.
bool Form::EndForm(FormEnd how) {
  if (how == FormEnd::kAccepted) {
    std::string why = CheckField(fields_[current_]);
    if (why.empty()) {
      for (int i = 0; i < FieldCount(); ++i) {
        why = CheckField(fields_[i]);
        if (!why.empty()) {
          Draw(current_, false);
          EnterField(i);
          break;
        }
      }
    }
    if (!why.empty()) {
      Refuse(why);
      return false;
    }
  } else {
    for (int i = 0; i < FieldCount(); ++i) {
      Entry& e = fields_[i];
      if (!CheckField(e).empty()) {
        e.Text = LaidIn(e, e.Field.Value);
        Draw(i, i == current_);
      }
    }
  }
  Draw(current_, false);
  result_ = how;
  ended_ = true;
  return true;
}

// ---- Editing inside a field ---------------------------------------------------------

// Deletes the character at `place`: the rest of its run moves left by one.
void Form::DeleteAt(int place) {
  Entry& e = fields_[current_];
  if (!Editable(e, place)) return;
  int p = place;
  for (int next = p + 1; Editable(e, next); p = next, ++next) {
    std::uint8_t ch = static_cast<std::uint8_t>(e.Text[next]);
    e.Text[p] = Accepts(e, p, ch) ? static_cast<char>(ch) : ' ';
  }
  e.Text[p] = ' ';
}

// A typed character at the cursor, overwriting or inserting; cursor on.
void Form::TypeChar(std::uint8_t ch) {
  Entry& e = fields_[current_];
  if (!Accepts(e, place_, ch)) return;
  if (fresh_ && e.Field.ClearOnType) {
    for (int p = 0; p < static_cast<int>(e.Text.size()); ++p) {
      if (Editable(e, p)) e.Text[p] = ' ';
    }
  }
  if (insert_) {
    int end = place_;
    while (Editable(e, end + 1)) ++end;
    for (int p = end; p > place_; --p) {
      std::uint8_t moved = static_cast<std::uint8_t>(e.Text[p - 1]);
      e.Text[p] = Accepts(e, p, moved) ? static_cast<char>(moved) : ' ';
    }
  }
  e.Text[place_] = static_cast<char>(ch);
  int next = NextPlace(e, place_);
  if (next >= 0) place_ = next;
}

// ---- The state machine -----------------------------------------------------------------

// Draws prompts and fields and enters the first field.
void Form::Start() {
  CursorShape shape = GetCursorShape();
  saved_cursor_start_ = shape.StartLine;
  saved_cursor_end_ = shape.EndLine;
  ended_ = false;
  insert_ = false;
  message_.clear();
  if (fields_.empty()) {
    result_ = FormEnd::kAccepted;
    ended_ = true;
    return;
  }
  for (int i = 0; i < FieldCount(); ++i) {
    const FormField& f = fields_[i].Field;
    if (!f.Prompt.empty()) WriteTextAt(f.PromptColumn, f.PromptRow, f.Prompt, colours_.Prompt);
    Draw(i, false);
  }
  EnterField(0);
}

// One key (see the key table in forms.h); true once the form has ended.
bool Form::Key(std::uint8_t code, bool extended) {
  if (ended_) return true;
  ClearMessage();
  bool fresh = fresh_;
  fresh_ = false;
  Entry& e = fields_[current_];
  int count = FieldCount();
  int previous = (current_ + count - 1) % count;
  int next = (current_ + 1) % count;
  if (extended) {
    switch (code) {
      case keys::kUp:
      case keys::kShiftTab: LeaveTo(previous); break;
      case keys::kDown: LeaveTo(next); break;
      case keys::kLeft: {
        int p = PrevPlace(e, place_);
        if (p >= 0) place_ = p;
        break;
      }
      case keys::kRight: {
        int p = NextPlace(e, place_);
        if (p >= 0) place_ = p;
        break;
      }
      case keys::kHome: place_ = FirstPlace(e); break;
      case keys::kEnd: {
        int last = LastPlace(e);
        int p = last;
        while (p >= 0 && (!Editable(e, p) || e.Text[p] == ' ')) --p;
        if (p < 0) {
          place_ = FirstPlace(e);
        } else {
          int after = NextPlace(e, p);
          place_ = after >= 0 ? after : last;
        }
        break;
      }
      case keys::kDel: DeleteAt(place_); break;
      case keys::kInsert: insert_ = !insert_; break;
      default: break;
    }
  } else {
    switch (code) {
      case keys::kTab: LeaveTo(next); break;
      case keys::kEnter:
        if (current_ == count - 1) {
          EndForm(FormEnd::kAccepted);
        } else {
          LeaveTo(next);
        }
        break;
      case keys::kCtrlEnter: EndForm(FormEnd::kAccepted); break;
      case keys::kEscape: EndForm(FormEnd::kEscaped); break;
      case keys::kBackspace: {
        int p = PrevPlace(e, place_);
        if (p >= 0) {
          place_ = p;
          DeleteAt(p);
        }
        break;
      }
      default:
        if (code >= 32 && code != keys::kDelete127) {
          fresh_ = fresh;  // TypeChar blanks a fresh ClearOnType field first
          TypeChar(code);
          fresh_ = false;
        }
        break;
    }
  }
  if (!ended_) {
    Draw(current_, true);
    ShowCursor();
  }
  return ended_;
}

// Takes away a message and restores the cursor shape found at Start.
void Form::Finish() {
  ClearMessage();
  SetCursorShape(saved_cursor_start_, saved_cursor_end_);
}

// Start, keys from the keyboard until the form ends, Finish.
FormEnd Form::Run() {
  const OfferedKeysScope offered({{"Tab", "ShiftTab", "Up", "Down", "Left", "Right", "Home", "End",
                                   "Backspace", "Del", "Ins", "Enter", "CtrlEnter", "Esc"},
                                  true,
                                  ""});
  Start();
  while (!ended_) {
    const WholeKey key = ReadKeyWhole();
    Key(key.Code, key.Extended);
  }
  Finish();
  return result_;
}

}  // namespace platform
