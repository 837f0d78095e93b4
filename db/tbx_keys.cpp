// The keys of the index: the character and numeric key transforms and their
// byte-wise comparison (see tbx.h).
#include <algorithm>
#include <string>
#include <string_view>

#include "db/tbx.h"
#include "db/tbx_internal.h"

namespace db {

using namespace tbx;

namespace {

// One examined character of a character key: its letters (two for the German
// ones, none for a character that is removed).
void FoldCharacter(unsigned char c, char* one, char* two) {
  *one = *two = 0;
  // One line per folded letter, laid out by hand.
  // clang-format off
  switch (c) {
    case 0x84: case 0x8E: *one = 'A'; *two = 'E'; break;
    case 0x94: case 0x99: *one = 'O'; *two = 'E'; break;
    case 0x81: case 0x9A: *one = 'U'; *two = 'E'; break;
    case 0xE1: *one = 'S'; *two = 'S'; break;
    case 0xA0: case 0x85: case 0x83: case 0x86: case 0x8F: *one = 'A'; break;
    case 0x82: case 0x8A: case 0x88: case 0x90: *one = 'E'; break;
    case 0xA1: case 0x8D: case 0x8B: case 0x8C: *one = 'I'; break;
    case 0xA2: case 0x95: case 0x93: *one = 'O'; break;
    case 0xA3: case 0x97: case 0x96: *one = 'U'; break;
    case 0x87: case 0x80: *one = 'C'; break;
    case 0xA4: case 0xA5: *one = 'N'; break;
    case 0x98: *one = 'Y'; break;
    default:
      if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) *one = static_cast<char>(c);
      break;
  }
  // clang-format on
}

bool SpeltOut(unsigned char c) {
  return c == 0x84 || c == 0x8E || c == 0x94 || c == 0x99 || c == 0x81 || c == 0x9A || c == 0xE1;
}

// Field text in, character key out (at most 255 characters). The walk: each
// examined character is replaced by its letters or removed; after a removal the
// next character takes the removed one's place and is passed over unexamined.
std::string CharacterKeyOf(std::string_view text) {
  std::size_t last = text.find_last_not_of(' ');
  if (last == std::string_view::npos) return "";
  std::size_t first = text.find_first_not_of(' ');
  std::string_view trimmed = text.substr(first, std::min<std::size_t>(last - first + 1, 255));
  char one = 0, two = 0;
  if (std::none_of(trimmed.begin(), trimmed.end(),
                   [](char c) { return SpeltOut(static_cast<unsigned char>(c)); })) {
    // No character grows into two, so the key is never longer than the text
    // and can be written in one pass.
    std::string key;
    key.reserve(trimmed.size());
    for (std::size_t i = 0; i < trimmed.size();) {
      FoldCharacter(static_cast<unsigned char>(UpperAscii(static_cast<unsigned char>(trimmed[i]))),
                    &one, &two);
      if (one == 0) {
        if (i + 1 < trimmed.size()) key += trimmed[i + 1];
        i += 2;
      } else {
        key += one;
        i += 1;
      }
    }
    return key;
  }
  std::string s(trimmed);
  std::size_t pos = 0;  // 0-based; position pos + 1 in the walk's terms
  while (pos < s.size()) {
    FoldCharacter(static_cast<unsigned char>(UpperAscii(static_cast<unsigned char>(s[pos]))), &one,
                  &two);
    if (one == 0) {
      s.erase(pos, 1);
      pos += 1;  // the character that slid in stays as it is
      continue;
    }
    s[pos] = one;
    if (two != 0 && pos + 2 < 255) {
      s.insert(s.begin() + static_cast<std::ptrdiff_t>(pos) + 1, two);
      if (s.size() > 255) s.resize(255);
      pos += 2;
    } else {
      pos += 1;
    }
  }
  return s;
}

}  // namespace

std::string CharacterKey(const std::string& text) { return CharacterKeyOf(text); }

// N field text in, key out: a length byte in front of the digits, so that
// longer numbers sort later; negative numbers complemented so that a larger
// magnitude sorts first.
std::string NumericKey(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  std::string s = first == std::string::npos ? std::string() : text.substr(first);
  std::size_t dot = s.find('.');
  if (dot != std::string::npos) s.erase(dot, 1);
  if (s.empty()) return s;
  if (s[0] == '-') {
    std::size_t length = s.size();
    s[0] = static_cast<char>(0x40 - length);
    for (std::size_t k = 1; k < s.size(); ++k)
      s[k] = static_cast<char>(0x40 - static_cast<unsigned char>(s[k]));
    return s;
  }
  return std::string(1, static_cast<char>(0x40 + s.size())) + s;
}

// Field type and text in, the key out: C and N transformed, other types as they stand.
std::string KeyOfText(char type, const std::string& text) {
  if (type == 'C') return CharacterKey(text);
  if (type == 'N') return NumericKey(text);
  return text;
}

std::string tbx::KeyOfPiece(char type, std::string_view text) {
  if (type == 'C') return CharacterKeyOf(text);
  return KeyOfText(type, std::string(text));
}

int CompareKeys(const std::string& a, const std::string& b) { return CompareViews(a, b); }

}  // namespace db
