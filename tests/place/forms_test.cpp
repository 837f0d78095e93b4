// The data-entry toolkit: pictures, start values, editing, moving, checks, ending.
#include "platform/forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/textscreen.h"

namespace platform {
namespace {

// Only 7, 1, 9 and 5 take typing here, at places 1, 3 to 5, 8, 9, 12 and 13 counted from 0; blanks
// and the degree, minute and second marks are literals. The blank after \xF8 also ends the hex
// escape, which would otherwise take in the digits behind it.
const std::string kLongitudePicture = " 7 199\xF8 59' 59\" ";        // 16 characters
// One character shorter than the 32 of a stored city, so the tests that need the stored length
// pass a width of 32 as well.
const std::string kCityPicture = " XXXXXXXXXXXXXXXXXXXXXXXXXXXXX ";  // 31 characters

// Reads characters without their colours; row and column count from 1. ReadCell takes the column
// first, the other way round from this helper.
std::string Row(int row, int column, int count) {
  std::string s;
  for (int c = column; c < column + count; ++c) s.push_back(static_cast<char>(ReadCell(c, row).Ch));
  return s;
}

// Screen, key queue and cursor shape are reached through free functions rather than through the
// form, so the platform is reset on both sides of a test to keep one from seeing what another
// left.
class FormTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPlatform(); }
  void TearDown() override { ResetPlatform(); }

  // The row follows from the id (id 1 is on row 5), so fields with different ids don't overwrite
  // each other. Width 0 adds no padding: the text is as long as its picture.
  static FormField Field(int id, const std::string& picture, const std::string& value,
                         int width = 0) {
    FormField f;
    f.Id = id;
    f.Column = 18;
    f.Row = 4 + id;
    f.Picture = picture;
    f.Width = width;
    f.Value = value;
    return f;
  }
  // Feeds a key script: plain characters, or {0, code} pairs for extended keys.
  static void Type(Form& form, const std::string& text) {
    // The cast keeps characters above 0x7F, such as \x81, from turning negative where char is
    // signed. What Key returns is dropped, so a test that cares about the form ending calls Key
    // itself.
    for (char c : text) form.Key(static_cast<std::uint8_t>(c), false);
  }
  static void Ext(Form& form, std::uint8_t code) { form.Key(code, true); }
};

// The year rule shows in 2000 (divisible by 400, leap) against 1900 (divisible by 100 only, not
// leap). Layout counts too: two digits, slash, two digits, slash, four digits, with no blank for a
// leading zero.
TEST(CalendarDate, Cases) {
  struct Case {
    const char* Text;
    bool Valid;
  } cases[] = {
      {"01/02/1995", true},  {"02/29/2000", true},  {"02/29/1900", false}, {"02/29/2024", true},
      {"02/30/1995", false}, {"12/31/9999", true},  {"13/01/1995", false}, {"00/10/1995", false},
      {"04/31/1995", false}, {"01/00/1995", false}, {"01/01/0000", false}, {" 1/01/1995", false},
      {"01-01-1995", false}, {"01/01/199", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsCalendarDate(c.Text), c.Valid) << c.Text;
}

// A value shorter than its picture fills the editable places from left to right, and a blank uses
// up a place like any other character: "+ 0" puts + on place 1, the blank on 3 and 0 on 4.
TEST_F(FormTest, ShortStartValueIsPouredIntoEditablePlaces) {
  Form form;
  form.AddField(Field(3, kLongitudePicture, "+0081236"));
  form.AddField(Field(5, " 7 19 ", "+ 0"));
  EXPECT_EQ(form.Text(0), " + 008\xF8 12' 36\" ");
  EXPECT_EQ(form.Text(1), " +  0 ");
}

TEST_F(FormTest, FullLengthStartValueIsLaidInPositionAndWidthPadsWithBlanks) {
  Form form;
  std::string location = " Berlin" + std::string(25, ' ');  // 32 characters, as stored
  form.AddField(Field(1, kCityPicture, location, 32));
  EXPECT_EQ(form.Text(0), location);
  ASSERT_EQ(form.Text(0).size(), 32u);
  // A literal place keeps the picture's character whatever the value holds there.
  Form zone;
  // As long as the picture, so each character is matched by position: -, blank and 5 fall on
  // places 1, 3 and 4, while x, y and z fall on literals and are dropped.
  zone.AddField(Field(1, " 7 19 ", "x-y 5z"));
  EXPECT_EQ(zone.Text(0), " -  5 ");
}

// Of the keys typed, - 0 0 8 1 2 3 6 are accepted, one for each of the eight editable places. A
// refused key leaves the cursor where it is, or the later digits would land one place off.
TEST_F(FormTest, TypingFollowsThePictureAndSkipsLiterals) {
  Form form;
  form.AddField(Field(3, kLongitudePicture, "+0000000"));
  form.Start();
  EXPECT_EQ(form.CursorPlace(), 1);
  Type(form, "x-a0z08q12/36");  // refused characters are ignored
  EXPECT_EQ(form.Text(0), " - 008\xF8 12' 36\" ");
  EXPECT_EQ(form.CursorPlace(), 13);  // stays on the last place
  form.Finish();
}

// The field is a single place that starts as "#", a character in none of the sets tried, so an
// unchanged text proves a refusal. It also shows that a start value isn't checked against the
// picture. Each character gets a fresh form.
TEST_F(FormTest, PictureCharacterSets) {
  struct Case {
    char Picture;
    std::string Accepted, Refused;
  } cases[] = {
      {'9', "0123456789", " a+"}, {'7', "+-", " 0a"}, {'5', "012345", "6 9"},
      {'8', "012345678", "9 "},   {'1', " 01", "2a"}, {'2', " 012", "3"},
      {'X', "a Z9\x81", ""},
  };
  for (const Case& c : cases) {
    for (char ch : c.Accepted) {
      Form form;
      form.AddField(Field(1, std::string(1, c.Picture), "#"));
      form.Start();
      Type(form, std::string(1, ch));
      EXPECT_EQ(form.Text(0), std::string(1, ch)) << c.Picture << " accepts '" << ch << "'";
    }
    for (char ch : c.Refused) {
      Form form;
      form.AddField(Field(1, std::string(1, c.Picture), "#"));
      form.Start();
      Type(form, std::string(1, ch));
      EXPECT_EQ(form.Text(0), "#") << c.Picture << " refuses '" << ch << "'";
    }
  }
}

// The c is refused without using a place, and the last b jumps over the literal dash to place 3.
TEST_F(FormTest, UserDefinedPictureCharacter) {
  Form form;
  form.DefinePictureChar('Q', "ab");
  form.AddField(Field(1, "QQ-Q", ""));
  form.Start();
  Type(form, "acbb");
  EXPECT_EQ(form.Text(0), "ab-b");
}

TEST_F(FormTest, EditingKeysInsideAField) {
  Form form;
  form.AddField(Field(1, " XXXXXXXX ", " Bern     "));
  form.Start();
  // End goes behind the last character that isn't blank, not to the end of the field: Bern fills
  // places 1 to 4, so the cursor lands on 5.
  Ext(form, keys::kEnd);
  EXPECT_EQ(form.CursorPlace(), 5);
  Type(form, "e");
  EXPECT_EQ(form.Text(0), " Berne    ");
  Ext(form, keys::kHome);
  Ext(form, keys::kRight);
  Ext(form, keys::kDel);  // removes "e", the rest moves left
  EXPECT_EQ(form.Text(0), " Brne     ");
  Ext(form, keys::kInsert);
  EXPECT_TRUE(form.Inserting());
  Type(form, "ue");
  EXPECT_EQ(form.Text(0), " Buerne   ");
  // Inserting "ue" from place 2 left the cursor on 4, so the character on 3 goes and the cursor
  // follows to 3. Two of the four Lefts below reach place 1; the other two change nothing.
  form.Key(keys::kBackspace, false);  // deletes the "e" before the cursor
  EXPECT_EQ(form.Text(0), " Burne    ");
  Ext(form, keys::kLeft);
  Ext(form, keys::kLeft);
  Ext(form, keys::kLeft);
  Ext(form, keys::kLeft);  // stops on the first place
  EXPECT_EQ(form.CursorPlace(), 1);
  form.Key(keys::kBackspace, false);  // nothing before it
  EXPECT_EQ(form.Text(0), " Burne    ");
  form.Finish();
}

// A run is a stretch of editable places between literals. The degrees hold 123; inserting 0 makes
// them 012, and Del on the 1 then gives "02 ", with a blank filling the end of the run. Minutes
// and seconds must not shift.
TEST_F(FormTest, InsertingAndDeletingStayWithinOneRunOfPlaces) {
  Form form;
  form.AddField(Field(3, kLongitudePicture, "+1234567"));
  form.Start();
  Ext(form, keys::kRight);  // on the first degree digit
  Ext(form, keys::kInsert);
  Type(form, "0");
  EXPECT_EQ(form.Text(0), " + 012\xF8 45' 67\" ");  // the 3 falls off its run
  Ext(form, keys::kDel);
  EXPECT_EQ(form.Text(0), " + 02 \xF8 45' 67\" ");
  form.Finish();
}

// The callback gets the field's id, not its index, and is called for the first field at Start too.
// Down and Up wrap around at the ends, but Enter on the last field ends the form instead of
// wrapping.
TEST_F(FormTest, MovingBetweenFieldsCallsTheCallbackAndWraps) {
  Form form;
  for (int id = 1; id <= 3; ++id) form.AddField(Field(id, "XXX", ""));
  std::vector<int> entered;
  form.SetEnterCallback([&](int id) { entered.push_back(id); });
  form.Start();
  Ext(form, keys::kDown);
  form.Key(keys::kTab, false);
  Ext(form, keys::kDown);  // from the last to the first
  Ext(form, keys::kUp);    // back to the last
  Ext(form, keys::kShiftTab);
  form.Key(keys::kEnter, false);
  EXPECT_EQ(entered, (std::vector<int>{1, 2, 3, 1, 3, 2, 3}));
  EXPECT_TRUE(form.Key(keys::kEnter, false));  // Enter on the last field ends it
  EXPECT_EQ(form.Result(), FormEnd::kAccepted);
  form.Finish();
}

// Both leaving the field and ending the form are refused while it is blank. The second field is
// blank as well but not required, so it doesn't hold up the final Ctrl-Enter.
TEST_F(FormTest, RequiredFieldKeepsTheCursorWithAMessage) {
  Form form;
  FormField city = Field(1, kCityPicture, "", 32);
  city.Required = true;
  form.AddField(city);
  form.AddField(Field(2, kCityPicture, "", 32));
  form.Start();
  Ext(form, keys::kDown);
  EXPECT_EQ(form.CurrentField(), 0);
  EXPECT_NE(form.Message(), "");
  EXPECT_NE(Row(25, 1, 80).find("required"), std::string::npos);
  EXPECT_FALSE(form.Key(keys::kCtrlEnter, false));
  Type(form, "Rome");  // the first key also takes the message away
  EXPECT_EQ(form.Message(), "");
  EXPECT_EQ(Row(25, 1, 80), std::string(80, ' '));
  EXPECT_TRUE(form.Key(keys::kCtrlEnter, false));
  EXPECT_EQ(form.Text(0).substr(0, 6), " Rome ");
  form.Finish();
}

// The cursor is on the valid first field when Ctrl-Enter is pressed, so the bad date is found only
// because the other fields are checked too. CurrentField counts from 0, unlike the ids.
TEST_F(FormTest, CtrlEnterChecksEveryFieldAndGoesToTheBadOne) {
  Form form;
  form.AddField(Field(1, "XXX", "abc"));
  FormField date = Field(2, "", "02/30/1995");
  date.Date = true;
  form.AddField(date);
  form.AddField(Field(3, "XXX", ""));
  form.Start();
  EXPECT_FALSE(form.Key(keys::kCtrlEnter, false));
  EXPECT_EQ(form.CurrentField(), 1);
  EXPECT_NE(form.Message().find("02/30/1995"), std::string::npos);
  // From the first month digit, two steps right reach the first day digit, since the slash is
  // skipped; 28 then replaces 30.
  Ext(form, keys::kRight);
  Ext(form, keys::kRight);
  Type(form, "28");
  EXPECT_EQ(form.Text(1), "02/28/1995");
  EXPECT_TRUE(form.Key(keys::kCtrlEnter, false));
  EXPECT_EQ(form.Result(), FormEnd::kAccepted);
  form.Finish();
}

TEST_F(FormTest, DateFieldTakesDigitsOnlyAndMayBeBlank) {
  Form form;
  FormField date = Field(1, "", "");
  date.Date = true;
  form.AddField(date);
  EXPECT_EQ(form.Text(0), "  /  /    ");
  form.Start();
  EXPECT_TRUE(form.Key(keys::kCtrlEnter, false));  // blank and not required: fine
  Form typed;
  typed.AddField(date);
  typed.Start();
  // The digits 1 2 3 1 9 9 5 fill the places in order, leaving the year one short: "995 ".
  Type(typed, "1a2/319x95");
  EXPECT_EQ(typed.Text(0), "12/31/995 ");
  EXPECT_FALSE(typed.Key(keys::kCtrlEnter, false));  // a partial date is no date
}

// Down is refused because 13/02/1995 is no date, but Escape must still get the user out. The field
// then returns to its start value as a whole, so no invalid date is left for the caller.
TEST_F(FormTest, EscapeEndsAtOnceAndPutsBadFieldsBack) {
  Form form;
  FormField date = Field(1, "", "01/02/1995");
  date.Date = true;
  form.AddField(date);
  form.AddField(Field(2, "XXX", "abc"));
  form.Start();
  Type(form, "13");  // month 13
  Ext(form, keys::kDown);
  EXPECT_EQ(form.CurrentField(), 0);
  EXPECT_TRUE(form.Key(keys::kEscape, false));
  EXPECT_EQ(form.Result(), FormEnd::kEscaped);
  EXPECT_EQ(form.Text(0), "01/02/1995");
  EXPECT_EQ(form.Text(1), "abc");
  form.Finish();
}

// Escape is no undo: a field that passes its checks keeps what was typed, so a caller that wants
// the old values must keep them itself.
TEST_F(FormTest, EscapeKeepsGoodEdits) {
  Form form;
  form.AddField(Field(1, "XXX", "abc"));
  form.Start();
  Type(form, "x");
  EXPECT_TRUE(form.Key(keys::kEscape, false));
  EXPECT_EQ(form.Text(0), "xbc");
}

TEST_F(FormTest, RunDrawsPromptsAndFieldsInTheirColoursAndRestoresTheCursor) {
  // An unusual shape, so that finding it again after Run shows it was restored.
  SetCursorShape(32, 32);
  Form form(FormColours{0x70, 0x1F, 0x5E, 0x74});
  FormField city = Field(1, kCityPicture, " Oslo" + std::string(27, ' '), 32);
  city.Prompt = " City";
  city.PromptColumn = 5;
  city.PromptRow = 5;
  form.AddField(city);
  FormField zone = Field(2, " 7 19 ", "+ 1");
  zone.Prompt = " Zone";
  zone.PromptColumn = 5;
  zone.PromptRow = 11;
  zone.Row = 11;
  form.AddField(zone);
  int seen_attr = -1;
  // The colour of the edited field has to be read while Run is going on; afterwards the field is
  // back in 0x1F. This also needs the field drawn before the callback is called.
  form.SetEnterCallback([&](int id) {
    if (id == 1) seen_attr = ReadCell(18, 5).Attr;
  });
  // Run reads its keys from the queue until the form ends, so they are queued beforehand.
  PushKey(keys::kTab);
  PushKey(keys::kCtrlEnter);
  EXPECT_EQ(form.Run(), FormEnd::kAccepted);
  EXPECT_EQ(seen_attr, 0x5E);  // the field being edited
  EXPECT_EQ(Row(5, 5, 5), " City");
  EXPECT_EQ(ReadCell(5, 5).Attr, 0x70);
  EXPECT_EQ(Row(5, 18, 6), " Oslo ");
  EXPECT_EQ(ReadCell(18, 5).Attr, 0x1F);
  EXPECT_EQ(Row(11, 18, 6), " +  1 ");
  EXPECT_EQ(ReadCell(18, 11).Attr, 0x1F);
  EXPECT_EQ(GetCursorShape().StartLine, 32);
}

// The z is a good edit and survives the Escape, as with a typed one.
TEST_F(FormTest, RunEndsWhenQuitIsRequested) {
  Form form;
  form.AddField(Field(1, "XXX", "abc"));
  PushTypedText("z");
  EXPECT_EQ(form.Run(), FormEnd::kEscaped);  // the used-up key script reads as Escape
  EXPECT_EQ(form.Text(0), "zbc");
}

}  // namespace
}  // namespace platform
