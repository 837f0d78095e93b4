// The shared key table: every host's key presses as DOS key codes.
#include "platform/host_keys.h"

#include <gtest/gtest.h>

#include "platform/keyboard.h"

namespace platform {
namespace {

using Codes = std::vector<std::uint8_t>;

// Checks HostKeyCodes, which turns a key name and the state of Ctrl, Shift and Alt into the bytes
// a DOS program reads, against a table of expected results. A Row holds one key's results in eight
// columns and kModifiers holds the modifier state of each column, so the two must keep the same
// order. The test looks up every row in all eight states. Extended keys are two bytes, 0 and then
// a code, as built here; other keys are one byte, and an empty list means that the press gives
// nothing.
Codes Ext(std::uint8_t code) { return {0, code}; }

// A key with what it gives under each of the eight states of Ctrl, Shift and
// Alt, in the order of kModifiers.
struct Row {
  // Either a key name, matched exactly and with its case, or the typed character itself in UTF-8.
  const char* Key;
  // A row with fewer than eight entries still compiles: the missing ones become empty lists and
  // then claim that the key gives nothing.
  Codes Expected[8];
};

struct Modifiers {
  // The entries of kModifiers are filled in by position, so this order must not change.
  bool Ctrl, Shift, Alt;
};
// The column number is Shift + 2 * Ctrl + 4 * Alt: column 5 is Alt+Shift, column 6 is Ctrl+Alt.
constexpr Modifiers kModifiers[8] = {
    {false, false, false}, {false, true, false}, {true, false, false}, {true, true, false},
    {false, false, true},  {false, true, true},  {true, false, true},  {true, true, true},
};

// Where modifiers compete on a function key, Ctrl wins over Alt and Alt over Shift: F1 gives 84
// with Shift, 104 with Alt and Shift, 94 as soon as Ctrl is down. Tab heeds only Shift, Enter and
// Backspace only Ctrl, and Escape, Insert, Delete and the up and down arrows heed none.
TEST(HostKeysTest, EveryKeyWithEveryModifierGivesItsCodes) {
  using namespace keys;  // NOLINT(google-build-using-namespace)
  // The expected result for a press that gives no code. For characters, Shift changes nothing
  // because the key text already is the shifted character, and Ctrl with a letter gives its place
  // in the alphabet in either case: a is 1, F is 6, Z is 26.
  const Codes none;
  // Order: plain, Shift, Ctrl, Ctrl+Shift, Alt, Alt+Shift, Ctrl+Alt, Ctrl+Shift+Alt.
  const Row rows[] = {
      {"F1", {Ext(kF1), Ext(84), Ext(94), Ext(94), Ext(104), Ext(104), Ext(94), Ext(94)}},
      {"F5",
       {Ext(kF5), Ext(88), Ext(kCtrlF5), Ext(kCtrlF5), Ext(108), Ext(108), Ext(kCtrlF5),
        Ext(kCtrlF5)}},
      {"F10", {Ext(kF10), Ext(93), Ext(103), Ext(103), Ext(113), Ext(113), Ext(103), Ext(103)}},
      {"F11", {none, none, none, none, none, none, none, none}},
      {"F12", {none, none, none, none, none, none, none, none}},
      {"F0", {none, none, none, none, none, none, none, none}},
      {"Tab",
       {{kTab},
        Ext(kShiftTab),
        {kTab},
        Ext(kShiftTab),
        {kTab},
        Ext(kShiftTab),
        {kTab},
        Ext(kShiftTab)}},
      {"Enter",
       {{kEnter},
        {kEnter},
        {kCtrlEnter},
        {kCtrlEnter},
        {kEnter},
        {kEnter},
        {kCtrlEnter},
        {kCtrlEnter}}},
      {"Escape",
       {{kEscape}, {kEscape}, {kEscape}, {kEscape}, {kEscape}, {kEscape}, {kEscape}, {kEscape}}},
      {"Esc",
       {{kEscape}, {kEscape}, {kEscape}, {kEscape}, {kEscape}, {kEscape}, {kEscape}, {kEscape}}},
      {"Backspace",
       {{kBackspace},
        {kBackspace},
        {kDelete127},
        {kDelete127},
        {kBackspace},
        {kBackspace},
        {kDelete127},
        {kDelete127}}},
      {"ArrowUp", {Ext(kUp), Ext(kUp), Ext(kUp), Ext(kUp), Ext(kUp), Ext(kUp), Ext(kUp), Ext(kUp)}},
      {"ArrowDown",
       {Ext(kDown), Ext(kDown), Ext(kDown), Ext(kDown), Ext(kDown), Ext(kDown), Ext(kDown),
        Ext(kDown)}},
      {"ArrowLeft",
       {Ext(kLeft), Ext(kLeft), Ext(kCtrlLeft), Ext(kCtrlLeft), Ext(kLeft), Ext(kLeft),
        Ext(kCtrlLeft), Ext(kCtrlLeft)}},
      {"ArrowRight",
       {Ext(kRight), Ext(kRight), Ext(kCtrlRight), Ext(kCtrlRight), Ext(kRight), Ext(kRight),
        Ext(kCtrlRight), Ext(kCtrlRight)}},
      {"PageUp",
       {Ext(kPgUp), Ext(kPgUp), Ext(kCtrlPgUp), Ext(kCtrlPgUp), Ext(kPgUp), Ext(kPgUp),
        Ext(kCtrlPgUp), Ext(kCtrlPgUp)}},
      {"PageDown",
       {Ext(kPgDn), Ext(kPgDn), Ext(kCtrlPgDn), Ext(kCtrlPgDn), Ext(kPgDn), Ext(kPgDn),
        Ext(kCtrlPgDn), Ext(kCtrlPgDn)}},
      {"Home",
       {Ext(kHome), Ext(kHome), Ext(kCtrlHome), Ext(kCtrlHome), Ext(kHome), Ext(kHome),
        Ext(kCtrlHome), Ext(kCtrlHome)}},
      {"End",
       {Ext(kEnd), Ext(kEnd), Ext(kCtrlEnd), Ext(kCtrlEnd), Ext(kEnd), Ext(kEnd), Ext(kCtrlEnd),
        Ext(kCtrlEnd)}},
      {"Insert",
       {Ext(kInsert), Ext(kInsert), Ext(kInsert), Ext(kInsert), Ext(kInsert), Ext(kInsert),
        Ext(kInsert), Ext(kInsert)}},
      {"Delete",
       {Ext(kDel), Ext(kDel), Ext(kDel), Ext(kDel), Ext(kDel), Ext(kDel), Ext(kDel), Ext(kDel)}},
      // Characters: Ctrl + letter is a control code, Alt alone types nothing,
      // Ctrl and Alt together (AltGr) type the character.
      {"a", {{'a'}, {'a'}, {1}, {1}, none, none, {'a'}, {'a'}}},
      {"Z", {{'Z'}, {'Z'}, {26}, {26}, none, none, {'Z'}, {'Z'}}},
      {"F", {{'F'}, {'F'}, {6}, {6}, none, none, {'F'}, {'F'}}},
      {"1", {{'1'}, {'1'}, none, none, none, none, {'1'}, {'1'}}},
      {"<", {{'<'}, {'<'}, none, none, none, none, {'<'}, {'<'}}},
      {" ", {{' '}, {' '}, none, none, none, none, {' '}, {' '}}},
      {"\u00E4", {{132}, {132}, none, none, none, none, {132}, {132}}},
      {"\u00B0", {{248}, {248}, none, none, none, none, {248}, {248}}},
      // Not the program's: no CP437 form, a control character, two characters,
      // a broken character, keys that type nothing.
      {"\u20AC", {none, none, none, none, none, none, none, none}},
      {"\x1B", {none, none, none, none, none, none, none, none}},
      {"\x7F", {none, none, none, none, none, none, none, none}},
      {"ab", {none, none, none, none, none, none, none, none}},
      {"\xC3", {none, none, none, none, none, none, none, none}},
      {"\xC3(", {none, none, none, none, none, none, none, none}},
      {"", {none, none, none, none, none, none, none, none}},
      {"Shift", {none, none, none, none, none, none, none, none}},
      {"Dead", {none, none, none, none, none, none, none, none}},
      {"enter", {none, none, none, none, none, none, none, none}},  // names are exact
  };
  for (const Row& row : rows) {
    // The index m picks the modifier state and the expected column together.
    for (int m = 0; m < 8; ++m) {
      const Modifiers& mods = kModifiers[m];
      // EXPECT rather than ASSERT, so one run lists every wrong combination. The key is printed in
      // escaped form because some rows hold control characters or broken UTF-8.
      EXPECT_EQ(HostKeyCodes(HostKey{row.Key, mods.Ctrl, mods.Shift, mods.Alt}), row.Expected[m])
          << testing::PrintToString(std::string(row.Key)) << " ctrl " << mods.Ctrl << " shift "
          << mods.Shift << " alt " << mods.Alt;
    }
  }
}

}  // namespace
}  // namespace platform
