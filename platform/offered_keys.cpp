/*
 * Keeps the machine's current key offer and its change count, collects texts while a picture is
 * drawn, and turns a key back into its script name. Offers and captures both nest: each object
 * remembers what it found and puts it back when destroyed, so they must end in the reverse order
 * of their start.
 */
#include "platform/offered_keys.h"

#include <map>
#include <utility>

#include "platform/headless.h"
#include "platform/machine.h"

namespace platform {

const KeyOffer& OfferedKeys() { return TheMachine().Offer; }

std::uint64_t OfferedKeysChange() { return TheMachine().OfferChange; }

void OfferKeys(KeyOffer offer) {
  Machine& m = TheMachine();
  // An equal offer leaves the count alone, so restating the same keys does not look like a change.
  if (m.Offer == offer) return;
  m.Offer = std::move(offer);
  ++m.OfferChange;
}

// The current offer is copied into previous_ before the body replaces it.
OfferedKeysScope::OfferedKeysScope(KeyOffer offer) : previous_(OfferedKeys()) {
  OfferKeys(std::move(offer));
}

OfferedKeysScope::~OfferedKeysScope() { OfferKeys(std::move(previous_)); }

namespace {

// The capture that is on: the innermost one lives on the stack of the screen
// that made it, so the pointer never outlives it.
DrawnTextCapture* Capture = nullptr;

}  // namespace

DrawnTextCapture::DrawnTextCapture() : outer_(Capture) { Capture = this; }

DrawnTextCapture::~DrawnTextCapture() { Capture = outer_; }

void NoteDrawnText(int x, int y, std::string_view text) {
  // Only the innermost capture receives the text; an outer one misses it. With y first in the key,
  // the map iterates by row, then by column.
  if (Capture != nullptr) Capture->texts_[{y, x}] = std::string(text);
}

std::vector<std::string> DrawnTextCapture::Lines() const {
  std::vector<std::string> lines;
  int row = 0;
  for (const auto& [place, text] : texts_) {
    std::string shown = text;
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    const std::size_t first = shown.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    shown = Cp437ToUtf8(shown.substr(first));
    // Texts at (16, 0) "A " and (16, 80) " B" give one line "A B". Blank texts were skipped above
    // and leave row as it was.
    if (!lines.empty() && place.first == row) {
      lines.back() += " " + shown;
    } else {
      lines.push_back(shown);
      row = place.first;
    }
  }
  return lines;
}

namespace {

// The codes of each named key of the script, by its name as written here; the
// script's parser gives the codes, so the two never disagree.
const std::map<std::vector<std::uint8_t>, std::string>& NamesByCodes() {
  static const std::map<std::vector<std::uint8_t>, std::string> kNames = [] {
    std::map<std::vector<std::uint8_t>, std::string> names;
    for (const char* name :
         {"Esc",      "Enter",    "CtrlEnter", "Backspace", "Tab",      "Space",     "Del",
          "Ins",      "Home",     "End",       "Up",        "Down",     "Left",      "Right",
          "PgUp",     "PgDn",     "F1",        "F2",        "F3",       "F4",        "F5",
          "F6",       "F7",       "F8",        "F9",        "F10",      "CtrlF5",    "CtrlF6",
          "CtrlPgUp", "CtrlPgDn", "CtrlHome",  "CtrlEnd",   "CtrlLeft", "CtrlRight", "ShiftTab"}) {
      std::vector<KeyScriptStep> steps;
      std::string error;
      if (ParseKeyScript("<" + std::string(name) + ">", steps, error) && steps.size() == 1) {
        // emplace keeps the first name if two share the same codes.
        names.emplace(steps[0].Codes, name);
      }
    }
    return names;
  }();
  return kNames;
}

}  // namespace

std::string KeyScriptName(WholeKey key) {
  const std::vector<std::uint8_t> codes =
      key.Extended ? std::vector<std::uint8_t>{0, key.Code} : std::vector<std::uint8_t>{key.Code};
  const auto it = NamesByCodes().find(codes);
  if (it != NamesByCodes().end()) return it->second;
  // The angle brackets enclose key names in a script, so they get no name here.
  if (!key.Extended && key.Code > 32 && key.Code < 127 && key.Code != '<' && key.Code != '>') {
    return std::string(1, static_cast<char>(key.Code));
  }
  return {};
}

}  // namespace platform
