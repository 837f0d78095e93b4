// The keyboard queue and the Unicode <-> code page 437 map.
#include "platform/keyboard.h"

#include <unordered_map>

#include "platform/display.h"
#include "platform/host.h"
#include "platform/machine.h"

namespace platform {

namespace {

// The code queue, the draw count of the last empty poll and the count of forced escapes all live
// in the one machine object, so the pushing functions for hosts and the reading functions for the
// program work on the same state.
KeyboardState& Kb() { return TheMachine().Keys; }

const std::unordered_map<char32_t, std::uint8_t>& ReverseMap() {
  static const std::unordered_map<char32_t, std::uint8_t> kMap = [] {
    std::unordered_map<char32_t, std::uint8_t> m;
    // Counts down so that, if a character stands in the table twice, the lower code is stored last
    // and wins. Code 0 is left out because its table entry is only the placeholder 0.
    for (int code = 255; code >= 1; --code)
      m[kCp437Unicode[code]] = static_cast<std::uint8_t>(code);
    // Characters that look the same as a CP437 glyph.
    m[U'\u03B2'] = 225;  // Greek beta, drawn like sharp s
    m[U'\u03BC'] = 230;  // Greek mu, drawn like the micro sign
    m[U'\u2126'] = 234;  // ohm sign, drawn like Omega
    return m;
  }();
  return kMap;
}

// Appends one character as one to four UTF-8 bytes, six bits in each continuation byte. U+00E4
// takes two: 0xC0 | 3 gives C3, and 0x80 | 0x24 gives A4. The value is not checked, so callers
// must pass a valid character.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

bool KeyWaiting() {
  KeyboardState& kb = Kb();
  if (!kb.Queue.empty() || QuitRequested()) return true;
  // Idle: nothing drawn since the previous poll that found no key.
  const std::uint64_t change = TheDisplay().ChangeCount();
  // An equal count means that nothing was drawn since the last poll that found no key; the host is
  // told so and may rest.
  const bool idle = change == kb.ChangeAtLastMiss;
  CurrentHost().PollInput(idle);
  if (!kb.Queue.empty() || QuitRequested()) return true;
  // The count is read again after the poll, so a change made while polling does not make the next
  // call look busy.
  kb.ChangeAtLastMiss = TheDisplay().ChangeCount();
  return false;
}

std::uint8_t ReadKey() {
  KeyboardState& kb = Kb();
  for (;;) {
    if (!kb.Queue.empty()) {
      std::uint8_t code = kb.Queue.front();
      kb.Queue.pop_front();
      return code;
    }
    if (QuitRequested()) {
      // The count goes up before the test: with a limit of N, the first N reads after the queue
      // runs dry give Escape and the next one throws QuitNow. A program loop that ignores Escape
      // is ended this way.
      if (++kb.ForcedEscapes > kForcedEscapeLimit) throw QuitNow{};
      return keys::kEscape;
    }
    CurrentHost().WaitForInput();
  }
}

WholeKey ReadKeyWhole() {
  const std::uint8_t code = ReadKey();
  if (code != 0) return WholeKey{code, false};
  // A leading 0 promises a second code, so this read blocks until the host has delivered it.
  return WholeKey{ReadKey(), true};
}

void DiscardKeys() { Kb().Queue.clear(); }

void PushKey(std::uint8_t code) { Kb().Queue.push_back(code); }

void PushExtendedKey(std::uint8_t second_code) {
  Kb().Queue.push_back(0);
  Kb().Queue.push_back(second_code);
}

int PushTypedText(std::string_view utf8) {
  int queued = 0;
  std::size_t i = 0;
  char32_t cp = 0;
  while (i < utf8.size()) {
    if (!NextUtf8Character(utf8, i, cp)) continue;  // a malformed byte is skipped
    if (auto code = UnicodeToCp437(cp)) {
      PushKey(*code);
      ++queued;
    }
  }
  return queued;
}

int QueuedKeyCount() { return static_cast<int>(Kb().Queue.size()); }

std::optional<std::uint8_t> UnicodeToCp437(char32_t ch) {
  // Control codes must be answered before the map is asked, since the table holds graphic symbols
  // for 1 to 31. Enter stays 13 this way, while U+2191, the symbol of 24, gives 24 through the
  // map.
  if (ch < 32 || ch == 127) return static_cast<std::uint8_t>(ch);
  if (ch < 127) return static_cast<std::uint8_t>(ch);
  const auto& map = ReverseMap();
  auto it = map.find(ch);
  if (it == map.end()) return std::nullopt;
  return it->second;
}

char32_t Cp437ToUnicode(std::uint8_t code) { return kCp437Unicode[code]; }

std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  // The loop variable is unsigned so that bytes from 128 up index the table correctly where char
  // is signed. Byte 0 has no character in the table and becomes a space.
  for (unsigned char ch : text) AppendUtf8(out, ch == 0 ? U' ' : kCp437Unicode[ch]);
  return out;
}

bool NextUtf8Character(std::string_view text, std::size_t& i, char32_t& ch) {
  const auto byte = [&text](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b = byte(i++);
  int extra = 0;
  // The smallest value that needs this many bytes; a smaller result is an overlong form. C0 AF
  // decodes to 0x2F, below 0x80, and is refused.
  char32_t lowest = 0;
  if (b < 0x80) {
    ch = b;
    return true;
  } else if ((b & 0xE0) == 0xC0) {
    ch = b & 0x1F;
    extra = 1;
    lowest = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    ch = b & 0x0F;
    extra = 2;
    lowest = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    ch = b & 0x07;
    extra = 3;
    lowest = 0x10000;
  } else {
    return false;
  }
  // Continuation bytes are read through a separate index, and i moves only on success. For E2 41
  // the call fails with i at 41, which the next call reads as an ordinary A.
  std::size_t k = i;
  for (int n = 0; n < extra; ++n, ++k) {
    if (k >= text.size() || (byte(k) & 0xC0) != 0x80) return false;
    ch = (ch << 6) | (byte(k) & 0x3F);
  }
  if (ch < lowest || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return false;
  i = k;
  return true;
}

std::optional<std::string> Utf8ToCp437(std::string_view utf8) {
  std::string out;
  std::size_t i = 0;
  char32_t ch = 0;
  while (i < utf8.size()) {
    if (!NextUtf8Character(utf8, i, ch)) return std::nullopt;
    out += static_cast<char>(UnicodeToCp437(ch).value_or('?'));
  }
  return out;
}

void DecodeEditedLines(std::vector<std::string>& lines) {
  // The result is built apart from the input, so a malformed line late in the file leaves every
  // line as it was, with no mixture of encodings.
  std::vector<std::string> decoded;
  decoded.reserve(lines.size());
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::string_view line = lines[n];
    // Only the first line can carry the mark. Left in, it would be converted to a question mark,
    // as code page 437 has no such character.
    if (n == 0 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    std::optional<std::string> text = Utf8ToCp437(line);
    if (!text) return;  // not UTF-8: the file is CP437
    decoded.push_back(std::move(*text));
  }
  lines = std::move(decoded);
}

int ForcedEscapeCount() { return Kb().ForcedEscapes; }

}  // namespace platform
