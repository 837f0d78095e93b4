// The keyboard of the virtual PC: a queue of DOS-style key codes.
//
// A key that has a character gives its code page 437 code (Enter 13, Escape 27,
// Backspace 8, letters as typed: callers compare letters in upper case). An
// extended key gives two codes: 0, then its second code (keys::kF1 ...).
// The host fills the queue from its events; the program reads it:
//
//   if (KeyWaiting()) { ... }      poll without waiting
//   std::uint8_t k = ReadKey();    wait for the next code (sleeps, no busy loop)
//   WholeKey key = ReadKeyWhole(); a key whole: an extended key's second code
//                                  with Extended set
//
// KeyWaiting() is cheap and may be called in a loop: when nothing was drawn
// since the previous call that found no key, it sleeps a few milliseconds on the
// host's events, so `while (!KeyWaiting()) {}` does not burn a core. It also
// lets the host present the screen (at most at the refresh rate).
//
// When the program has been asked to quit (window closed, key script used up;
// see host.h) KeyWaiting() returns true and ReadKey() returns keys::kEscape,
// after the codes still queued.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

namespace keys {
// Ordinary codes.
inline constexpr std::uint8_t kCtrlEnter = 10;
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kEscape = 27;
inline constexpr std::uint8_t kDelete127 = 127;  // Ctrl+Backspace on some keyboards
// Second codes of extended keys (after a 0).
inline constexpr std::uint8_t kF1 = 59;
inline constexpr std::uint8_t kF2 = 60;
inline constexpr std::uint8_t kF3 = 61;
inline constexpr std::uint8_t kF4 = 62;
inline constexpr std::uint8_t kF5 = 63;
inline constexpr std::uint8_t kF6 = 64;
inline constexpr std::uint8_t kF7 = 65;
inline constexpr std::uint8_t kF8 = 66;
inline constexpr std::uint8_t kF9 = 67;
inline constexpr std::uint8_t kF10 = 68;
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPgUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPgDn = 81;
inline constexpr std::uint8_t kInsert = 82;
inline constexpr std::uint8_t kDel = 83;
inline constexpr std::uint8_t kShiftTab = 15;
inline constexpr std::uint8_t kCtrlF5 = 98;
inline constexpr std::uint8_t kCtrlF6 = 99;
inline constexpr std::uint8_t kCtrlLeft = 115;
inline constexpr std::uint8_t kCtrlRight = 116;
inline constexpr std::uint8_t kCtrlEnd = 117;
inline constexpr std::uint8_t kCtrlPgDn = 118;
inline constexpr std::uint8_t kCtrlHome = 119;
inline constexpr std::uint8_t kCtrlPgUp = 132;
}  // namespace keys

// True when a code can be read at once (or quit has been requested).
bool KeyWaiting();
// The next code; waits for one when the queue is empty.
std::uint8_t ReadKey();
// One key read whole: an ordinary code, or an extended key's second code.
struct WholeKey {
  std::uint8_t Code = 0;
  bool Extended = false;
  friend bool operator==(const WholeKey&, const WholeKey&) = default;
};
// The next key; reads both codes of an extended key (waits as ReadKey does).
WholeKey ReadKeyWhole();
// Drops every waiting code.
void DiscardKeys();

// Queue input, for hosts and tests: one ordinary code / an extended key (0, code).
void PushKey(std::uint8_t code);
void PushExtendedKey(std::uint8_t second_code);
// Types text given as UTF-8: each character mapped to code page 437; characters
// without a CP437 form are dropped. Returns the number of codes queued.
int PushTypedText(std::string_view utf8);
// Number of codes in the queue (an extended key counts two).
int QueuedKeyCount();

// The code page 437 code of a Unicode character (ä -> 132, ü -> 129, ß -> 225,
// ° -> 248, ...); none for characters CP437 cannot show. Control characters
// (below 32) and 127 map to themselves.
std::optional<std::uint8_t> UnicodeToCp437(char32_t ch);
// The Unicode character code page 437 shows for a byte (0..31 as the PC's
// graphic symbols, e.g. 24 -> U+2191).
char32_t Cp437ToUnicode(std::uint8_t code);
// The table behind both: the Unicode character of each CP437 byte (0 for 0).
extern const char32_t kCp437Unicode[256];
// Converts CP437 bytes to UTF-8 (for terminal output).
std::string Cp437ToUtf8(std::string_view text);

// Reads the UTF-8 character at `i` into `ch` and moves `i` past it. False, with
// `i` moved past the first byte only, when no well-formed character starts there
// (a stray or missing continuation byte, an overlong form, a surrogate, a value
// above U+10FFFF).
bool NextUtf8Character(std::string_view text, std::size_t& i, char32_t& ch);
// Converts well-formed UTF-8 to CP437 bytes, a character CP437 lacks becoming
// "?"; none when the text is not well-formed UTF-8.
std::optional<std::string> Utf8ToCp437(std::string_view utf8);
// The lines of a text file that people edit with any editor: when they are
// well-formed UTF-8 taken together, they are converted to CP437 (a byte order
// mark at the start dropped); otherwise they are CP437 already and stay as read.
void DecodeEditedLines(std::vector<std::string>& lines);

}  // namespace platform
