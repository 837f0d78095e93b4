// The keys the screen that is showing offers, for a host without a keyboard of
// its own (the browser page on a touch screen shows them as buttons).
//
// A screen states its keys by their key-script names (headless.h: "Esc",
// "Enter", "CtrlEnter", "Left", "F1", "CtrlF5", a character such as "1" or
// "E"), whether it reads typed text (a form or a line editor: the host brings
// up a text field) and the key that a tap on the screen stands for ("Enter"
// where it says "Press Enter to continue"). Nothing here changes what a key
// does; the hosts that have a keyboard ignore the offer.
//
//   platform::OfferedKeysScope offer({"1", "2", "Esc"});  // until the scope ends
//
// A scope restores the offer it found, so a dialog inside a view gives the
// view's keys back when it closes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/keyboard.h"

namespace platform {

struct KeyOffer {
  KeyOffer() = default;
  KeyOffer(std::vector<std::string> keys, bool typing, std::string tap,
           std::vector<std::string> text = {})
      : Keys(std::move(keys)), Typing(typing), Tap(std::move(tap)), Text(std::move(text)) {}
  std::vector<std::string> Keys;  // key-script names, in the order shown
  bool Typing = false;            // the screen reads typed characters
  std::string Tap;                // the key a tap on the screen gives; empty: none
  // The texts a picture shows (a data table, a help panel, the title), line by
  // line, for a host that reads the screen aloud; a text screen's own cells
  // need none.
  std::vector<std::string> Text;
  friend bool operator==(const KeyOffer&, const KeyOffer&) = default;
};

// The offer of the screen that is showing, and a count that changes with it.
const KeyOffer& OfferedKeys();
std::uint64_t OfferedKeysChange();
// Replaces the offer.
void OfferKeys(KeyOffer offer);

// Offers `offer` while it lives; then the offer it found is back.
class OfferedKeysScope {
 public:
  explicit OfferedKeysScope(KeyOffer offer);
  ~OfferedKeysScope();
  OfferedKeysScope(const OfferedKeysScope&) = delete;
  OfferedKeysScope& operator=(const OfferedKeysScope&) = delete;

 private:
  KeyOffer previous_;
};

// Collects the texts drawn with DrawText while it lives, so that a picture
// made of texts (a data table, a help panel) can state them as lines.
class DrawnTextCapture {
 public:
  DrawnTextCapture();
  ~DrawnTextCapture();
  DrawnTextCapture(const DrawnTextCapture&) = delete;
  DrawnTextCapture& operator=(const DrawnTextCapture&) = delete;
  // The texts from the top of the screen down, those on one row left to
  // right and joined by a blank, in UTF-8; a text drawn again over the same
  // place counts once, as shown last.
  std::vector<std::string> Lines() const;

 private:
  friend void NoteDrawnText(int x, int y, std::string_view text);
  DrawnTextCapture* outer_;
  std::map<std::pair<int, int>, std::string> texts_;  // (y, x) -> CP437 text
};

// Called by DrawText: hands the text to the capture that is on, if any.
void NoteDrawnText(int x, int y, std::string_view text);

// The key-script name of one key as the program reads it: a named key
// ("F1", "CtrlPgDn", "Esc", "Space"), else a printable character itself
// (letters as given). Empty for a key the script cannot name.
std::string KeyScriptName(WholeKey key);

}  // namespace platform
