// The diary's entries as OpenAstronomyLog 2.1 and CSV files (see zenitharo-db-log.h).
#include "app/zenitharo-db-log.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "platform/keyboard.h"
#include "zones/zones.h"

namespace zendb::log {
namespace {

// ReadOal compares this string character by character with the root element's namespace, and
// ExportOal writes it both as the namespace and in the schema location. It is only a name; nothing
// here fetches it. With any change to it, files exported earlier would no longer be taken for
// OpenAstronomyLog.
constexpr const char* kOalNamespace = "http://groups.google.com/group/openastronomylog";
constexpr const char* kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
// The order of these columns is fixed in two more places: ExportCsv writes the fields in it and
// ReadCsv takes them by index (2 is LocalIso, 6 is Text). ReadLog also knows a CSV file by exactly
// this line, so a new or moved column needs all three changed together.
constexpr const char* kCsvHeader = "Date,Time,LocalIso,UtcIso,Keyword,Subject,Text";
constexpr const char* kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// The tag is left open on purpose: ExportOal goes on with the namespace attributes and writes the
// closing ">" itself.
constexpr const char* kRootStart = "<oal:observations version=\"2.1\"";
// What ends a text that did not fit its fields (code page 437 has no ellipsis).
constexpr const char* kCutMark = "...";

// ---- Instants ---------------------------------------------------------------------------

// Days from 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // The year is counted from March, so that the leap day falls at its end and January and February
  // belong to the year before. 1970-01-01 becomes year 1969, era 4, yoe 369, doy 306 and doe
  // 135080; 4 * 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  // An era is 400 years or 146097 days. Integer division cuts towards zero, so negative years are
  // first moved down by 399 to round towards the past; yoe then stays within 0 to 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct Civil {
  std::int64_t Year = 0;
  int Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
};

Civil CivilFromSeconds(std::int64_t seconds) {
  // Rounds down for instants before 1970 too, which keeps the rest within 0 to 86399. For -1 the
  // day is -((1 + 86399) / 86400) = -1 and the rest 86399, which is 23:59:59 of 1969-12-31.
  std::int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
  std::int64_t rest = seconds - days * 86400;
  Civil c;
  c.Hour = static_cast<int>(rest / 3600);
  c.Minute = static_cast<int>(rest / 60 % 60);
  c.Second = static_cast<int>(rest % 60);
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  // Takes the leap days out of the day of the era before dividing by 365. The last term matters on
  // one day only, the leap day that ends the era: for doe 146096 the sum is 145999 and the year
  // 399, where without it the result would be 400.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // mp counts the months from March as 0, so 10 and 11 are January and February; the line for
  // c.Year adds 1 for these two, undoing the shift that DaysFromCivil makes.
  const std::int64_t mp = (5 * doy + 2) / 153;
  c.Day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  c.Month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  c.Year = yoe + era * 400 + (c.Month <= 2);
  return c;
}

// Plain arithmetic without range checks, on which ParseDateTime relies: an hour of 24 gives
// midnight of the next day. No offset is applied, so a local date gives local seconds, and the
// caller has to subtract the offset.
std::int64_t SecondsOf(const Civil& c) {
  return DaysFromCivil(c.Year, c.Month, c.Day) * 86400 + c.Hour * 3600 + c.Minute * 60 + c.Second;
}

// A character that is no digit counts as 0 in its place instead of ending the number: " 5" gives
// 5, but "1 " gives 10.
int Digits(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
  return v;
}

// The entry's local instant (a blank place of the time counts as 0).
Civil LocalOf(const Entry& e) {
  // The date is read by position as MM/DD/YYYY, the form Fit writes. Nothing pads it, and substr
  // throws if it has fewer than six characters.
  Civil c;
  c.Month = Digits(e.Date.substr(0, 2));
  c.Day = Digits(e.Date.substr(3, 2));
  c.Year = Digits(e.Date.substr(6, 4));
  // The eight blanks let the three substr calls work on a short or empty time; the places they
  // fill then read as 0, so an entry without a time stands at midnight.
  const std::string time = e.Time + std::string(8, ' ');
  c.Hour = Digits(time.substr(0, 2));
  c.Minute = Digits(time.substr(3, 2));
  c.Second = Digits(time.substr(6, 2));
  return c;
}

std::string Two(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

// The text bears no zone. LocalIso and UtcIso add the offset or the "Z", without which
// ParseDateTime would report the time as unzoned.
std::string IsoDate(const Civil& c) {
  char b[32];
  std::snprintf(b, sizeof b, "%04lld-%02d-%02dT%02d:%02d:%02d", static_cast<long long>(c.Year),
                c.Month, c.Day, c.Hour, c.Minute, c.Second);
  return b;
}

std::string Offset(int minutes) {
  if (minutes == 0) return "Z";
  // The sign is taken off first, because division and remainder of a negative number would put a
  // minus into both parts: -90 gives "-01:30" and 330 gives "+05:30".
  const int a = std::abs(minutes);
  return std::string(minutes < 0 ? "-" : "+") + Two(a / 60) + ":" + Two(a % 60);
}

// The place's offset in minutes (local = UTC + offset) in force at its local
// time `local` (seconds since 1970-01-01T00:00 local): a local time the clock
// shows twice is its first occurrence, one it skips the instant the gap moves
// it to (02:30 on the spring day of Central Europe is 01:30Z, +01:00).
int MinutesAtLocal(const Place& place, std::int64_t local) {
  if (place.Zone == zones::kNoZone) return place.ZoneMinutes;
  // Zones are asked for the instant, and the difference of local time and instant is the offset.
  // 02:30 local whose instant is 01:30Z gives 3600 / 60 = 60.
  return static_cast<int>((local - zones::UtcOfLocal(place.Zone, local)) / 60);
}

// The place's offset in minutes in force at the instant `utc`.
int MinutesAtUtc(const Place& place, std::int64_t utc) {
  if (place.Zone == zones::kNoZone) return place.ZoneMinutes;
  return zones::OffsetAt(place.Zone, utc) / 60;
}

// A zero offset is written as "+00:00" and not as the "Z" Offset would give, so this column has a
// numeric offset in every row. ParseDateTime reads both forms alike.
std::string LocalIso(const Entry& e, const Place& place) {
  const int minutes = MinutesAtLocal(place, SecondsOf(LocalOf(e)));
  return IsoDate(LocalOf(e)) + (minutes == 0 ? "+00:00" : Offset(minutes));
}

std::string UtcIso(const Entry& e, const Place& place) {
  const std::int64_t local = SecondsOf(LocalOf(e));
  // The offset is taken off the seconds and the date built anew, so that day, month and year can
  // change with it: 01/01/2000 00:30 at +60 minutes becomes 1999-12-31T23:30:00Z.
  return IsoDate(CivilFromSeconds(local - MinutesAtLocal(place, local) * 60)) + "Z";
}

// ---- Texts ------------------------------------------------------------------------------

// A NUL byte stands for a blank; other bytes as the PC shows them.
std::string Utf8(const std::string& cp437) { return platform::Cp437ToUtf8(cp437); }

std::string TrimRight(std::string s) {
  // For a text of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // text is erased. Only the blank is dropped, not tabs or line ends as in Trim.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::string Trim(const std::string& s) {
  const std::size_t start = s.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return "";
  return s.substr(start, s.find_last_not_of(" \t\r\n") - start + 1);
}

// Goes over the text once, so the "&" of an entity it has just written is not escaped again. The
// text must already be UTF-8; bytes of 0x80 and above pass through unchanged.
std::string XmlText(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// The subject and the ten lines, one to a line in UTF-8, trailing blanks
// dropped, and the empty lines at the end left out.
std::string Description(const Entry& e) {
  // The subject is always the first line, even when it is empty, and the loop that drops empty
  // lines stops at it. Fit takes the first line of a description as the subject, so without this
  // the first text line would move up into it. Empty lines between others stay, to keep the layout
  // of the text.
  std::vector<std::string> lines{TrimRight(e.Subject)};
  for (const std::string& l : e.Lines) lines.push_back(TrimRight(l));
  while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + Utf8(lines[i]);
  return out;
}

// The ten lines joined by line feeds in UTF-8, the empty ones at the end left out.
std::string JoinedLines(const Entry& e) {
  // The subject is left out, as the CSV file has a column of its own for it. An entry without any
  // text gives an empty string, for which ReadCsv adds no line feed after the subject.
  std::size_t count = e.Lines.size();
  while (count > 0 && TrimRight(e.Lines[count - 1]).empty()) --count;
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += (i ? "\n" : "") + Utf8(TrimRight(e.Lines[i]));
  return out;
}

// ---- The bodies the program shows -------------------------------------------------------

struct Body {
  const char* Name;       // English, as the target's name
  const char* Spellings;  // key words naming it, upper case, "|" between
  const char* Type;       // the target's xsi:type
};

// The prefix in the types is the one ExportOal binds on the root element. In each row the first
// spelling is the name in capitals; that is what lets ExportOal leave out the alias for the
// English key word, since the name alone leads back to the same body.
constexpr Body kBodies[] = {
    {"Sun", "SUN|SONNE", "oal:SunTargetType"},
    {"Moon", "MOON|MOND", "oal:MoonTargetType"},
    {"Mercury", "MERCURY|MERKUR", "oal:PlanetTargetType"},
    {"Venus", "VENUS", "oal:PlanetTargetType"},
    {"Mars", "MARS", "oal:PlanetTargetType"},
    {"Jupiter", "JUPITER", "oal:PlanetTargetType"},
    {"Saturn", "SATURN", "oal:PlanetTargetType"},
    {"Uranus", "URANUS", "oal:PlanetTargetType"},
    {"Neptune", "NEPTUNE|NEPTUN", "oal:PlanetTargetType"},
    {"Pluto", "PLUTO", "oal:PlanetTargetType"},
    {"Io", "IO", "oal:MoonTargetType"},
    {"Europa", "EUROPA", "oal:MoonTargetType"},
    {"Ganymede", "GANYMEDE|GANYMED", "oal:MoonTargetType"},
    {"Callisto", "CALLISTO|KALLISTO", "oal:MoonTargetType"},
};

// Changes only the ASCII letters, so it can be used on UTF-8 and on code page 437 bytes alike. Fit
// treats the accented letters afterwards.
std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// The body a key word (any letter case) names; none for other words.
const Body* BodyNamed(const std::string& keyword) {
  // The bars at both ends make only whole spellings match: "|MAR|" is not found in "|MARS|", while
  // " Sonne " becomes "|SONNE|" and finds the Sun. An empty key word leaves "||" and names no
  // body.
  const std::string word = "|" + Upper(Trim(keyword)) + "|";
  if (word == "||") return nullptr;
  for (const Body& b : kBodies) {
    if (("|" + std::string(b.Spellings) + "|").find(word) != std::string::npos) return &b;
  }
  return nullptr;
}

}  // namespace

// Quotes only a field with a comma, a quote or a line end in it, and doubles the quotes inside: 5"
// lens becomes "5"" lens". ReadCsvRows undoes this, and it refuses a quote in an unquoted field,
// so a text with a quote must not be written bare.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// ---- Export -----------------------------------------------------------------------------

std::string OalSignature() { return std::string(kXmlDeclaration) + kRootStart; }
std::string CsvSignature() { return std::string(kCsvHeader) + "\r\n"; }

std::string ExportOal(const std::vector<Entry>& entries, const Place& place,
                      const std::string& observer_utf8) {
  // The signature ends inside the root's start tag, so the first thing added must be the remaining
  // attributes and the ">".
  std::string out = OalSignature();
  out += std::string(" xmlns:oal=\"") + kOalNamespace + "\" xmlns:xsi=\"" + kXsiNamespace +
         "\" xsi:schemaLocation=\"" + kOalNamespace + " oal21.xsd\">\n";
  out += "  <observers>\n    <observer id=\"observer_1\">\n      <name>" + XmlText(observer_utf8) +
         "</name>\n      <surname></surname>\n    </observer>\n" + "  </observers>\n";
  char coordinates[160];
  // Adding 0.0 in the arguments turns a negative zero into a plain one, which would otherwise be
  // printed as "-0.00". With snprintf the buffer's size bounds what is written.
  std::snprintf(coordinates, sizeof coordinates,
                "      <longitude unit=\"deg\">%.2f</longitude>\n"
                "      <latitude unit=\"deg\">%.2f</latitude>\n",
                place.EastLongitude + 0.0, place.Latitude + 0.0);
  // The site gets the place's fixed ZoneMinutes even if the place has a zone with changing
  // offsets. No exported time depends on it: LocalIso writes each begin with the offset in force,
  // and ReadOal turns to the site's timezone only for a time without one.
  out += "  <sites>\n    <site id=\"site_1\">\n      <name>" +
         XmlText(Utf8(TrimRight(place.Name))) + "</name>\n" + coordinates + "      <timezone>" +
         std::to_string(place.ZoneMinutes) +
         "</timezone>\n    </site>\n  </sites>\n  <sessions>\n  </sessions>\n";
  // One target per key word, in the order of their first entries.
  std::map<std::string, int> target_of;
  std::string targets;
  // First pass: every different key word gets a number when it is first met, so MARS, VENUS, MARS
  // gives the targets 1, 2 and 1 again. The key is the key word without its trailing blanks but
  // with its letter case, so two spellings of one body become two targets.
  for (const Entry& e : entries) {
    const std::string word = TrimRight(e.Keyword);
    if (target_of.count(word)) continue;
    // The size has to be read before the new key goes into the map, so that the numbers start at 1
    // and have no gaps.
    const int id = static_cast<int>(target_of.size()) + 1;
    target_of[word] = id;
    const Body* body = BodyNamed(word);
    targets += "    <target id=\"target_" + std::to_string(id) + "\"";
    if (body != nullptr) targets += std::string(" xsi:type=\"") + body->Type + "\"";
    targets += ">\n      <datasource>Zenitharo diary</datasource>\n      <name>";
    // A known body is named in English for other programs, and the user's own word goes into an
    // alias: SONNE gives the name Sun with the alias SONNE, SUN gives the name Sun alone. ReadOal
    // takes the key word back from the alias.
    if (body != nullptr) {
      targets += body->Name;
      targets += "</name>\n";
      // The key word itself when it is not the English name in capitals.
      if (word != Upper(body->Name))
        targets += "      <alias>" + XmlText(Utf8(word)) + "</alias>\n";
    } else {
      targets += XmlText(Utf8(word)) + "</name>\n";
    }
    targets += "    </target>\n";
  }
  out += "  <targets>\n" + targets + "  </targets>\n";
  // Sections without content are written all the same, since ReadOal, and the schema order it
  // follows, wants all nine of them in this sequence before the first observation.
  out +=
      "  <scopes>\n  </scopes>\n  <eyepieces>\n  </eyepieces>\n  <lenses>\n  </lenses>\n"
      "  <filters>\n  </filters>\n  <imagers>\n  </imagers>\n";
  // Second pass: the lookup must trim the key word as the first pass did. With a key that is not
  // in the map, operator[] would add it with the value 0 and the observation would refer to a
  // target that was never written.
  long n = 0;
  for (const Entry& e : entries) {
    out +=
        "  <observation id=\"observation_" + std::to_string(++n) +
        "\">\n    <observer>observer_1</observer>\n    <site>site_1</site>\n    <target>target_" +
        std::to_string(target_of[TrimRight(e.Keyword)]) + "</target>\n    <begin>" +
        LocalIso(e, place) + "</begin>\n    <result>\n      <description>" +
        XmlText(Description(e)) + "</description>\n    </result>\n  </observation>\n";
  }
  out += "</oal:observations>\n";
  return out;
}

std::string ExportCsv(const std::vector<Entry>& entries, const Place& place) {
  std::string out = CsvSignature();
  for (const Entry& e : entries) {
    // The two ISO fields need no CsvField, as they consist of digits, "-", ":", "+", "T" and "Z".
    // The texts are trimmed before they are converted, while they still have one byte to a
    // character.
    out += CsvField(Utf8(e.Date)) + "," + CsvField(Utf8(e.Time)) + "," + LocalIso(e, place) + "," +
           UtcIso(e, place) + "," + CsvField(Utf8(TrimRight(e.Keyword))) + "," +
           CsvField(Utf8(TrimRight(e.Subject))) + "," + CsvField(JoinedLines(e)) + "\r\n";
  }
  return out;
}

// ---- A small XML reader -----------------------------------------------------------------

namespace {

struct Node {
  std::string Namespace;  // the element's namespace name ("" for none)
  std::string Name;       // its local name
  std::vector<std::pair<std::string, std::string>> Attributes;  // qualified name, value
  // A copy of all declarations in force at the element, the inner ones last. It is kept after
  // reading because the value of xsi:type is itself a name with a prefix, which ReadOal resolves
  // later.
  std::vector<std::pair<std::string, std::string>> Prefixes;    // in scope: prefix, namespace
  // Nodes are held by value, so a pointer to one is good only until its parent's vector grows.
  // ReadOal may keep such pointers because the tree is finished and constant by then.
  std::vector<Node> Children;
  std::string Text;  // character data and CDATA sections, concatenated
  long Line = 0;

  // Looks for the name as written in the file, prefix included, and does not resolve it. The
  // pointer, null if there is no such attribute, belongs to the node.
  const std::string* Attribute(const std::string& name) const {
    for (const auto& a : Attributes) {
      if (a.first == name) return &a.second;
    }
    return nullptr;
  }
  // Gives the first child with this local name, whatever its namespace, or null.
  const Node* Child(const std::string& name) const {
    for (const Node& c : Children) {
      if (c.Name == name) return &c;
    }
    return nullptr;
  }
};

// Reads well-formed XML 1.0 without a document type declaration.
class XmlReader {
 public:
  // Only a reference is kept, so the text must outlive the reader.
  explicit XmlReader(const std::string& text) : s_(text) {}

  // Reads the parts in the order XML prescribes: declaration, comments and the like, one root
  // element, comments again, end of text. Each helper that returns false has set problem_ and left
  // pos_ near the trouble; Fail makes the message from the two, so a new helper must do the same.
  bool Read(Node* root, std::string* error) {
    if (!ReadDeclaration() || !SkipMisc()) return Fail(error);
    if (pos_ >= s_.size() || s_[pos_] != '<') {
      problem_ = "no root element";
      return Fail(error);
    }
    // XML binds this prefix without a declaration; with it in the scope from the start, an
    // attribute such as xml:lang resolves.
    std::vector<std::pair<std::string, std::string>> scope = {
        {"xml", "http://www.w3.org/XML/1998/namespace"}};
    if (!ReadElement(root, scope, 0) || !SkipMisc()) return Fail(error);
    if (pos_ < s_.size()) {
      problem_ = "text after the root element";
      return Fail(error);
    }
    return true;
  }

 private:
  bool Fail(std::string* error) {
    *error = "line " + std::to_string(LineAt(pos_)) + ": " + problem_;
    return false;
  }
  // Counts on from where the last call stopped, so the file is gone through once and not anew for
  // each element. This works because pos_ never moves back; for an earlier position it would still
  // give the later line.
  long LineAt(std::size_t at) {
    while (line_pos_ < at && line_pos_ < s_.size()) {
      if (s_[line_pos_++] == '\n') ++line_;
    }
    return line_;
  }
  bool Starts(std::string_view what) const { return s_.compare(pos_, what.size(), what) == 0; }
  static bool Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  void SkipSpace() {
    while (pos_ < s_.size() && Space(s_[pos_])) ++pos_;
  }
  // Takes the colon as part of a name, so that a qualified name is read in one piece and Resolve
  // parts it. Every byte from 0x80 on is accepted, which lets the UTF-8 bytes of non-ASCII letters
  // through without decoding them.
  static bool NameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == ':' || static_cast<unsigned char>(c) >= 0x80;
  }
  bool ReadName(std::string* name) {
    const std::size_t start = pos_;
    while (pos_ < s_.size() && NameChar(s_[pos_])) ++pos_;
    // The test for an empty name must come first: at the end of the text s_[start] would not be a
    // character of the name. A digit, "-" or "." may stand inside a name but not begin it.
    if (pos_ == start || (s_[start] >= '0' && s_[start] <= '9') || s_[start] == '-' ||
        s_[start] == '.') {
      problem_ = "a name was expected";
      return false;
    }
    *name = s_.substr(start, pos_ - start);
    return true;
  }

  bool ReadDeclaration() {
    // The declaration may be absent, and that is no error. The blank is asked for so that an
    // instruction whose name merely begins alike, such as <?xml-stylesheet ...?>, is left to
    // SkipMisc.
    if (!Starts("<?xml") || pos_ + 5 >= s_.size() || !Space(s_[pos_ + 5])) return true;
    const std::size_t end = s_.find("?>", pos_);
    if (end == std::string::npos) {
      problem_ = "the XML declaration does not end";
      return false;
    }
    const std::string decl = s_.substr(pos_, end - pos_);
    pos_ = end + 2;
    const std::size_t enc = decl.find("encoding");
    // Without an encoding the text is taken as UTF-8, the default of XML. Another encoding is
    // refused by name, because everything that follows handles the bytes as UTF-8. The letter case
    // does not matter, as the name is put in capitals first.
    if (enc != std::string::npos) {
      const std::size_t q = decl.find_first_of("\"'", enc);
      const std::size_t q2 = q == std::string::npos ? q : decl.find(decl[q], q + 1);
      if (q2 == std::string::npos) {
        problem_ = "a bad encoding declaration";
        return false;
      }
      const std::string name = Upper(decl.substr(q + 1, q2 - q - 1));
      if (name != "UTF-8" && name != "UTF8") {
        problem_ = "encoding " + name + " is not read (only UTF-8)";
        return false;
      }
    }
    return true;
  }

  // Comments, processing instructions and blanks.
  bool SkipMisc() {
    // Serves before the root, after it and inside elements. It stops with true at the first thing
    // that is none of its own, which may be the end of the text; whether that thing is allowed
    // there is for the caller to decide.
    for (;;) {
      SkipSpace();
      if (Starts("<!--")) {
        const std::size_t end = s_.find("-->", pos_ + 4);
        if (end == std::string::npos) {
          problem_ = "a comment does not end";
          return false;
        }
        pos_ = end + 3;
      } else if (Starts("<?")) {
        const std::size_t end = s_.find("?>", pos_ + 2);
        if (end == std::string::npos) {
          problem_ = "a processing instruction does not end";
          return false;
        }
        pos_ = end + 2;
      } else if (Starts("<!DOCTYPE")) {
        problem_ = "a document type declaration is not read";
        return false;
      } else {
        return true;
      }
    }
  }

  bool AppendUtf8(char32_t u, std::string* out) {
    // Refuses what XML 1.0 does not allow even as a reference: NUL, control characters other than
    // tab, line feed and carriage return, surrogates, U+FFFE, U+FFFF and anything above U+10FFFF.
    // An allowed one is encoded by its size: U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3
    // A9.
    if (u == 0 || (u < 0x20 && u != 9 && u != 10 && u != 13) || (u >= 0xD800 && u < 0xE000) ||
        u == 0xFFFE || u == 0xFFFF || u > 0x10FFFF) {
      problem_ = "a character reference to a character XML does not allow";
      return false;
    }
    if (u < 0x80) {
      *out += static_cast<char>(u);
    } else if (u < 0x800) {
      *out += static_cast<char>(0xC0 | (u >> 6));
      *out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
      *out += static_cast<char>(0xE0 | (u >> 12));
      *out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      *out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      *out += static_cast<char>(0xF0 | (u >> 18));
      *out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
      *out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      *out += static_cast<char>(0x80 | (u & 0x3F));
    }
    return true;
  }

  // An entity or character reference at pos_ ('&').
  bool ReadReference(std::string* out) {
    // The limit on the distance makes a stray "&" with a semicolon somewhere later in the text be
    // reported as bare, instead of taking half a sentence for an entity name. The longest
    // reference needed, such as &#x10FFFF;, is well within it.
    const std::size_t end = s_.find(';', pos_);
    if (end == std::string::npos || end - pos_ > 12) {
      problem_ = "a bare \"&\"";
      return false;
    }
    const std::string ref = s_.substr(pos_ + 1, end - pos_ - 1);
    // The position moves past the semicolon here, so callers must not step on after a reference.
    // As there is no document type declaration, the five entities below are the only ones that can
    // be defined.
    pos_ = end + 1;
    static const std::map<std::string, char> kEntities = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    if (auto it = kEntities.find(ref); it != kEntities.end()) {
      *out += it->second;
      return true;
    }
    if (ref.size() >= 2 && ref[0] == '#') {
      const bool hex = ref[1] == 'x';
      const std::string digits = ref.substr(hex ? 2 : 1);
      if (!digits.empty() && digits.find_first_not_of(hex ? "0123456789abcdefABCDEF"
                                                          : "0123456789") == std::string::npos) {
        return AppendUtf8(
            static_cast<char32_t>(std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10)), out);
      }
    }
    problem_ = "the entity \"&" + ref + ";\" is not defined";
    return false;
  }

  bool ReadAttributeValue(std::string* value) {
    if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\'')) {
      problem_ = "an attribute value must be quoted";
      return false;
    }
    // The value ends at the same kind of quote that began it; the other kind may stand inside.
    const char quote = s_[pos_++];
    while (pos_ < s_.size() && s_[pos_] != quote) {
      const char c = s_[pos_];
      if (c == '<') {
        problem_ = "\"<\" in an attribute value";
        return false;
      }
      // A character given by reference is added as it is, so &#10; stays a line feed, while a line
      // feed typed into the value becomes a blank below. That is how XML normalizes attribute
      // values.
      if (c == '&') {
        if (!ReadReference(value)) return false;
        continue;
      }
      *value += Space(c) ? ' ' : c;
      ++pos_;
    }
    if (pos_ >= s_.size()) {
      problem_ = "an attribute value does not end";
      return false;
    }
    ++pos_;
    return true;
  }

  // The namespace of a qualified name; false for an undeclared prefix.
  bool Resolve(const std::string& qname,
               const std::vector<std::pair<std::string, std::string>>& scope, bool is_attribute,
               std::string* ns, std::string* local) {
    const std::size_t colon = qname.find(':');
    std::string prefix = colon == std::string::npos ? "" : qname.substr(0, colon);
    *local = colon == std::string::npos ? qname : qname.substr(colon + 1);
    ns->clear();
    // The default namespace holds for elements only; an attribute without a prefix has none.
    if (prefix.empty() && is_attribute) return true;
    // Searched from the end, as inner declarations are added last and must hide outer ones of the
    // same prefix. An element without a prefix finds the default namespace under the empty prefix,
    // or has no namespace when none is declared.
    for (auto it = scope.rbegin(); it != scope.rend(); ++it) {
      if (it->first == prefix) {
        *ns = it->second;
        return true;
      }
    }
    if (prefix.empty()) return true;
    problem_ = "the prefix \"" + prefix + "\" is not declared";
    return false;
  }

  // The scope is passed by value, so what an element declares ends with it and does not reach its
  // siblings. The function calls itself for each child, and the depth limit bounds the stack a
  // deeply nested file can use. The root has depth 0.
  bool ReadElement(Node* node, std::vector<std::pair<std::string, std::string>> scope, int depth) {
    if (depth > 64) {
      problem_ = "elements nested too deep";
      return false;
    }
    node->Line = LineAt(pos_);
    ++pos_;  // '<'
    std::string qname;
    if (!ReadName(&qname)) return false;
    for (;;) {
      // Remembers where the last attribute ended: if SkipSpace did not move, two attributes touch,
      // as in a="1"b="2", which XML forbids. The end of the tag is tested before that, since it
      // needs no blank in front.
      const std::size_t before = pos_;
      SkipSpace();
      if (pos_ >= s_.size()) {
        problem_ = "a start tag does not end";
        return false;
      }
      if (s_[pos_] == '>' || Starts("/>")) break;
      if (pos_ == before) {
        problem_ = "a blank must part the attributes";
        return false;
      }
      std::string name, value;
      if (!ReadName(&name)) return false;
      SkipSpace();
      if (pos_ >= s_.size() || s_[pos_] != '=') {
        problem_ = "\"=\" expected after " + name;
        return false;
      }
      ++pos_;
      SkipSpace();
      if (!ReadAttributeValue(&value)) return false;
      if (node->Attribute(name) != nullptr) {
        problem_ = "the attribute " + name + " twice";
        return false;
      }
      if (name == "xmlns") scope.emplace_back("", value);
      if (name.rfind("xmlns:", 0) == 0) scope.emplace_back(name.substr(6), value);
      node->Attributes.emplace_back(name, value);
    }
    // Prefixes can be checked only once all attributes are read, for a tag may use a prefix before
    // the xmlns attribute that declares it. The resolved names are thrown away; only an undeclared
    // prefix matters here.
    for (const auto& a : node->Attributes) {
      std::string ns, local;
      if (a.first != "xmlns" && a.first.rfind("xmlns:", 0) != 0 &&
          !Resolve(a.first, scope, true, &ns, &local)) {
        return false;
      }
    }
    if (!Resolve(qname, scope, false, &node->Namespace, &node->Name)) return false;
    node->Prefixes = scope;
    if (Starts("/>")) {
      pos_ += 2;
      return true;
    }
    ++pos_;  // '>'
    for (;;) {
      if (pos_ >= s_.size()) {
        problem_ = "the element " + qname + " does not end";
        return false;
      }
      const char c = s_[pos_];
      if (c == '&') {
        if (!ReadReference(&node->Text)) return false;
      } else if (c != '<') {
        // XML forbids this sequence in plain text, where it could only be the end of a CDATA
        // section that never began.
        if (c == ']' && Starts("]]>")) {
          problem_ = "\"]]>\" in text";
          return false;
        }
        if (c == '\r') {
          // Line ends become line feeds.
          node->Text += '\n';
          // Steps over the line feed of a CR LF pair, so the pair gives one line feed, as a lone
          // CR does.
          if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\n') ++pos_;
        } else {
          node->Text += c;
        }
        ++pos_;
      } else if (Starts("<![CDATA[")) {
        const std::size_t end = s_.find("]]>", pos_ + 9);
        if (end == std::string::npos) {
          problem_ = "a CDATA section does not end";
          return false;
        }
        // The content is taken literally, "&" and "<" included; only the line ends are made
        // uniform, as in plain text. The start at pos_ + 9 is the length of the opening mark.
        for (std::size_t i = pos_ + 9; i < end; ++i) {
          if (s_[i] == '\r') {
            node->Text += '\n';
            if (i + 1 < end && s_[i + 1] == '\n') ++i;
          } else {
            node->Text += s_[i];
          }
        }
        pos_ = end + 3;
      } else if (Starts("<!--") || Starts("<?")) {
        if (!SkipMisc()) return false;
        // SkipMisc also passed blanks after it: they are text.
      } else if (Starts("</")) {
        pos_ += 2;
        std::string end_name;
        if (!ReadName(&end_name)) return false;
        SkipSpace();
        if (end_name != qname || pos_ >= s_.size() || s_[pos_] != '>') {
          problem_ = "the element " + qname + " ends with </" + end_name + ">";
          return false;
        }
        ++pos_;
        return true;
      } else if (Starts("<!")) {
        problem_ = "a declaration inside an element";
        return false;
      } else {
        // The pointer to the new child stays good during the call, because the recursion adds only
        // to the child's own vector and this one does not grow until it returns.
        node->Children.emplace_back();
        if (!ReadElement(&node->Children.back(), scope, depth + 1)) return false;
      }
    }
  }

  const std::string& s_;
  std::size_t pos_ = 0;
  std::size_t line_pos_ = 0;
  long line_ = 1;
  std::string problem_;
};

// ---- OpenAstronomyLog 2.1: what is read of it -------------------------------------------

constexpr std::int64_t kFarYear = 1000000;

// A lexical xsd:dateTime; its instant in seconds from 1970 (UTC) and whether it
// had a zone.
bool ParseDateTime(const std::string& text, std::int64_t* seconds, bool* zoned) {
  const std::string s = Trim(text);
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && s[i] == '-') {
    negative = true;
    ++i;
  }
  // Reads digits from i on and moves it. With at_least it takes all that follow and needs count of
  // them, as for a year of four or more digits; otherwise it takes exactly count, and a further
  // digit then fails at the next expect.
  auto digits = [&](std::size_t count, bool at_least, std::int64_t* out) {
    const std::size_t start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && (at_least || i - start < count)) ++i;
    if (i - start < count || (!at_least && i - start != count)) return false;
    *out = std::strtoll(s.substr(start, i - start).c_str(), nullptr, 10);
    return true;
  };
  auto expect = [&](char c) { return i < s.size() && s[i++] == c; };
  std::int64_t y, mo, d, h, mi, sec;
  if (!digits(4, true, &y) || !expect('-') || !digits(2, false, &mo) || !expect('-') ||
      !digits(2, false, &d) || !expect('T') || !digits(2, false, &h) || !expect(':') ||
      !digits(2, false, &mi) || !expect(':') || !digits(2, false, &sec)) {
    return false;
  }
  // A fraction of a second must have at least one digit but is dropped, not rounded: 12:00:59.9
  // counts as 12:00:59.
  if (i < s.size() && s[i] == '.') {
    ++i;
    const std::size_t start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == start) return false;
  }
  // A year of more digits than any the diary holds stands as one far beyond it
  // (the date is then refused as outside the diary's years, and the seconds
  // from 1970 stay within their type).
  if (y > kFarYear) y = kFarYear;
  if (negative) y = -y;
  // Year 0 is refused, and hour 24 is allowed for the end of a day only: 2023-12-31T24:00:00
  // passes, and SecondsOf makes it the start of 2024-01-01. The month is tested here, before it
  // serves as an index into kMonthDays.
  if (y == 0 || mo < 1 || mo > 12 || d < 1 || mi > 59 || sec > 59 || h > 24 ||
      (h == 24 && (mi != 0 || sec != 0))) {
    return false;
  }
  static constexpr int kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The table gives February 29 days and the leap year is tested apart: 2000 is one through its
  // division by 400, 1900 is not.
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (d > kMonthDays[mo - 1] || (mo == 2 && d == 29 && !leap)) return false;
  Civil c;
  c.Year = y;
  c.Month = static_cast<int>(mo);
  c.Day = static_cast<int>(d);
  c.Hour = static_cast<int>(h);
  c.Minute = static_cast<int>(mi);
  c.Second = static_cast<int>(sec);
  *seconds = SecondsOf(c);
  *zoned = false;
  // Without a zone the result is the local time counted as if it were UTC. The caller has to see
  // from *zoned that an offset is still to be subtracted.
  if (i == s.size()) return true;
  *zoned = true;
  if (s[i] == 'Z') return i + 1 == s.size();
  if (s[i] != '+' && s[i] != '-') return false;
  // Local time is UTC plus the offset, so the offset is subtracted below: 02:30:00+01:00 gives
  // 01:30 UTC. Offsets beyond 14:00 on either side are refused, as is anything after the minutes.
  const int sign = s[i++] == '-' ? -1 : 1;
  std::int64_t zh, zm;
  if (!digits(2, false, &zh) || !expect(':') || !digits(2, false, &zm) || i != s.size() ||
      zm > 59 || zh > 14 || (zh == 14 && zm != 0)) {
    return false;
  }
  *seconds -= sign * (zh * 3600 + zm * 60);
  return true;
}

// What an imported entry is made of, before it is fitted to the fields.
struct Imported {
  std::int64_t Utc = 0;
  std::string Keyword;      // UTF-8
  std::string Description;  // UTF-8: the subject, then the text lines
};

// The code page 437 form of a UTF-8 text, "?" for a character it lacks.
std::string Cp437(const std::string& utf8, long* replaced) {
  std::string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t ch = 0;
    if (!platform::NextUtf8Character(utf8, i, ch)) {
      out += '?';
      ++*replaced;
      continue;
    }
    if (ch == '\t') ch = ' ';
    // Printable ASCII has the same value in the code page and needs no lookup. Control characters
    // go through the table too, since the code page shows signs at their places; that is why Fit
    // parts the lines before it calls this.
    const auto b = ch < 0x80 && ch >= 0x20
                       ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(ch))
                       : platform::UnicodeToCp437(ch);
    // A result of 0 is treated like a missing character, because a NUL byte stands for a blank in
    // the diary and the character would vanish without being counted. The count is added to, never
    // reset, so that it can run over many texts.
    if (b && *b != 0) {
      out += static_cast<char>(*b);
    } else {
      out += '?';
      ++*replaced;
    }
  }
  return out;
}

// Splits a line longer than `width` at its last blank within the width (or at
// the width); *rest is what follows.
std::string WrapOnce(const std::string& line, std::size_t width, std::string* rest) {
  if (line.size() <= width) {
    rest->clear();
    return line;
  }
  // The search includes the position just after the width, so a word that ends exactly there stays
  // whole: with a width of 5, "abcde fgh" parts into "abcde" and "fgh". A blank at position 0
  // would give an empty line, so such a line is cut at the width. The rest is always shorter than
  // the line, which ends the loop in Fit.
  std::size_t cut = line.rfind(' ', width);
  if (cut == std::string::npos || cut == 0) {
    *rest = line.substr(width);
    return line.substr(0, width);
  }
  *rest = line.substr(cut + 1);
  return TrimRight(line.substr(0, cut));
}

// The entry an imported one makes, its texts fitted to the fields.
Entry Fit(const Imported& in, const Place& place, ImportNotes* notes) {
  Entry e;
  // The offset is the one in force at the instant itself, which is never ambiguous, unlike the
  // local time asked for on export.
  const Civil local = CivilFromSeconds(in.Utc + MinutesAtUtc(place, in.Utc) * 60);
  // LocalOf reads the date by position, so the year is filled up with zeros to four places:
  // 03/05/987 becomes 03/05/0987. ReadLog has checked before that the year is from 1 to 9999; a
  // longer or negative one would not fit this form.
  e.Date = Two(local.Month) + "/" + Two(local.Day) + "/" + std::to_string(local.Year);
  while (e.Date.size() < 10) e.Date.insert(6, "0");
  e.Time = Two(local.Hour) + ":" + Two(local.Minute) + ":" + Two(local.Second);
  long lost = 0;
  // The conversion must come before the capitals below, whose table holds code page bytes; in
  // UTF-8 the same values are only parts of characters.
  std::string word = Upper(Cp437(Trim(in.Keyword), &notes->Replaced));
  for (char& c : word) {
    // The accented small letters of code page 437 in capitals where it has them.
    static const std::map<unsigned char, unsigned char> kCapitals = {
        {0x81, 0x9A}, {0x84, 0x8E}, {0x86, 0x8F}, {0x82, 0x90},
        {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}, {0x87, 0x80}};
    auto it = kCapitals.find(static_cast<unsigned char>(c));
    if (it != kCapitals.end()) c = static_cast<char>(it->second);
  }
  if (word.size() > kKeywordWidth) {
    // Only characters other than blanks count as lost, so blanks that trail beyond the width do
    // not make the entry a cut one.
    for (std::size_t i = kKeywordWidth; i < word.size(); ++i) lost += word[i] != ' ';
    word.resize(kKeywordWidth);
  }
  e.Keyword = TrimRight(word);
  std::vector<std::string> given;
  {
    // Lines are parted in UTF-8: a line feed's byte in code page 437 is a sign.
    const std::string& text = in.Description;
    std::size_t start = 0;
    // In the last round nl is npos, and the huge count nl - start makes substr take all that is
    // left. An empty description thus still gives one empty piece, so given[0] always exists for
    // the subject.
    for (;;) {
      const std::size_t nl = text.find('\n', start);
      given.push_back(TrimRight(Cp437(text.substr(start, nl - start), &notes->Replaced)));
      if (nl == std::string::npos) break;
      start = nl + 1;
    }
  }
  while (given.size() > 1 && given.back().empty()) given.pop_back();
  std::string rest;
  e.Subject = WrapOnce(given[0], kSubjectWidth, &rest);
  std::vector<std::string> lines;
  // What the subject cannot hold becomes a text line of its own before the others, so nothing is
  // lost as long as there are lines free.
  if (!rest.empty()) given.insert(given.begin() + 1, rest);
  for (std::size_t i = 1; i < given.size(); ++i) {
    std::string line = given[i];
    // The body runs at least once, so that an empty line between paragraphs is kept as an empty
    // line; a plain while loop would drop it.
    do {
      lines.push_back(WrapOnce(line, kLineWidth, &rest));
      line = rest;
    } while (!line.empty());
  }
  if (lines.size() > static_cast<std::size_t>(kLineCount)) {
    // The rest goes to the last line, as much as fits, ending with the mark.
    std::string last = lines[kLineCount - 1];
    long total = 0;
    for (std::size_t i = kLineCount; i < lines.size(); ++i) {
      last += " " + lines[i];
    }
    // Leaves room for the mark, so the last line with it is never wider than kLineWidth. Only what
    // lies beyond this point counts as lost: if the last line is "a" and one more line "b" is left
    // over, the result is "a b..." with nothing lost, and the entry is not counted as cut.
    const std::size_t keep = kLineWidth - std::string(kCutMark).size();
    std::string counted = last.substr(std::min(keep, last.size()));
    for (char c : counted) total += c != ' ';
    lines.resize(kLineCount);
    lines[kLineCount - 1] = TrimRight(last.substr(0, keep)) + kCutMark;
    lost += total;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) e.Lines[i] = lines[i];
  // An entry is counted once, however many of its texts were cut, while the characters of key word
  // and text are added up.
  if (lost > 0) {
    ++notes->CutEntries;
    notes->CutCharacters += lost;
  }
  return e;
}

// The order of an observation's children in the schema, and those it must have.
const std::vector<std::string>& ObservationOrder() {
  // The place in this list is the rank ReadOal compares, so the order matters as much as the
  // names.
  static const std::vector<std::string> kOrder = {
      "observer",     "site",        "session",       "target", "begin",       "end",
      "faintestStar", "sky-quality", "seeing",        "scope",  "accessories", "eyepiece",
      "lens",         "filter",      "magnification", "imager", "result",      "image"};
  return kOrder;
}

const std::vector<std::string>& Sections() {
  // ReadOal takes sections by their index once it has checked the order: 0 for the observers, 1
  // for the sites and 3 for the targets. Moving a name here means changing these too.
  static const std::vector<std::string> kSections = {"observers", "sites",   "sessions",
                                                     "targets",   "scopes",  "eyepieces",
                                                     "lenses",    "filters", "imagers"};
  return kSections;
}

// The target types the schema defines (the local names in its namespace).
bool KnownTargetType(const std::string& local) {
  static const std::set<std::string> kTypes = {"observationTargetType",
                                               "starTargetType",
                                               "CometTargetType",
                                               "MinorPlanetTargetType",
                                               "MoonTargetType",
                                               "PlanetTargetType",
                                               "SunTargetType",
                                               "deepSkyAS",
                                               "deepSkyCG",
                                               "deepSkyCD",
                                               "deepSkyDN",
                                               "deepSkyDS",
                                               "deepSkyGC",
                                               "deepSkyGN",
                                               "deepSkyGX",
                                               "deepSkyMS",
                                               "deepSkyNA",
                                               "deepSkyOC",
                                               "deepSkyPN",
                                               "deepSkyQS",
                                               "deepSkySC",
                                               "deepSkySN",
                                               "variableStarTargetType"};
  return kTypes.count(local) != 0;
}

bool ReadOal(const Node& root, const Place& place, std::vector<Imported>* out, std::string* error) {
  // Puts the line of the element at fault before the message. The whole import stops at the first
  // fault; observations already in *out are then of no use, and ReadLog drops them.
  auto fail = [&](const Node& at, const std::string& why) {
    *error = "line " + std::to_string(at.Line) + ": " + why;
    return false;
  };
  if (root.Namespace != kOalNamespace || root.Name != "observations") {
    return fail(root, "not an OpenAstronomyLog file (no oal:observations root element)");
  }
  const std::string* version = root.Attribute("version");
  if (version == nullptr || Trim(*version) != "2.1") {
    return fail(root, "not OpenAstronomyLog 2.1 (version " +
                          (version ? "\"" + *version + "\"" : std::string("missing")) + ")");
  }
  if (Trim(root.Text) != "") return fail(root, "text in oal:observations");
  for (const Node& c : root.Children) {
    // OpenAstronomyLog puts only the root into its namespace; the elements below it are
    // unqualified.
    if (!c.Namespace.empty()) return fail(c, "the element " + c.Name + " must have no namespace");
  }
  // The nine sections in their order, then the observations.
  std::size_t i = 0;
  // All nine sections must be there, even when empty. Afterwards i stands at the first child
  // behind them, where the observations begin.
  for (const std::string& section : Sections()) {
    if (i >= root.Children.size() || root.Children[i].Name != section) {
      return fail(i < root.Children.size() ? root.Children[i] : root,
                  "the section <" + section + "> is missing or out of order");
    }
    ++i;
  }
  // One set for the sections and the observations, since an id must be unique in the whole file
  // and not just among its kind. Ids and references are both trimmed, so blanks around either do
  // not part them.
  std::set<std::string> ids;
  std::map<std::string, std::string> kind_of_id;  // id -> section element name
  std::map<std::string, const Node*> targets;
  std::map<std::string, int> site_zone;
  for (std::size_t s = 0; s < Sections().size(); ++s) {
    const Node& section = root.Children[s];
    // The element's name is that of its section without the last letter; "lenses" is the
    // exception, which would give "lense".
    const std::string item =
        section.Name == "lenses" ? "lens" : section.Name.substr(0, section.Name.size() - 1);
    for (const Node& c : section.Children) {
      if (c.Name != item) return fail(c, "<" + c.Name + "> in <" + section.Name + ">");
      const std::string* id = c.Attribute("id");
      if (id == nullptr || Trim(*id).empty()) return fail(c, "<" + item + "> without an id");
      if (!ids.insert(Trim(*id)).second) return fail(c, "the id \"" + *id + "\" twice");
      kind_of_id[Trim(*id)] = item;
    }
  }
  for (const Node& o : root.Children[0].Children) {
    if (o.Children.size() < 2 || o.Children[0].Name != "name" || o.Children[1].Name != "surname") {
      return fail(o, "an observer needs <name> and <surname>");
    }
  }
  for (const Node& site : root.Children[1].Children) {
    const Node* tz = site.Child("timezone");
    if (site.Child("name") == nullptr || site.Child("longitude") == nullptr ||
        site.Child("latitude") == nullptr || tz == nullptr) {
      return fail(site, "a site needs <name>, <longitude>, <latitude> and <timezone>");
    }
    const std::string zone = Trim(tz->Text);
    char* end = nullptr;
    // The end pointer must reach the end of the text, so "60 min" is refused. An empty text has to
    // be tested by itself, because there the pointer is at the end as well. The range is one day
    // to either side.
    const long minutes = std::strtol(zone.c_str(), &end, 10);
    if (zone.empty() || *end != '\0' || minutes < -24 * 60 || minutes > 24 * 60) {
      return fail(*tz, "the timezone \"" + zone + "\" is no number of minutes");
    }
    // The id may be used without a test because the loop over the sections has already refused any
    // item without one. The same holds for the targets below.
    site_zone[Trim(*site.Attribute("id"))] = static_cast<int>(minutes);
  }
  for (const Node& t : root.Children[3].Children) {
    if (t.Children.size() < 2 ||
        (t.Children[0].Name != "datasource" && t.Children[0].Name != "observer") ||
        t.Children[1].Name != "name") {
      return fail(t, "a target needs <datasource> or <observer>, then <name>");
    }
    if (const std::string* type = t.Attribute("xsi:type"); type != nullptr) {
      const std::string v = Trim(*type);
      // The type is a name with a prefix inside an attribute's value, which the reader does not
      // resolve, so it is done here with the element's own declarations, the innermost first.
      // Without a colon the prefix is empty and colon + 1 wraps to 0, so the whole value is the
      // local name. A target without a type is accepted.
      const std::size_t colon = v.find(':');
      const std::string prefix = colon == std::string::npos ? "" : v.substr(0, colon);
      std::string ns;
      for (auto it = t.Prefixes.rbegin(); it != t.Prefixes.rend(); ++it) {
        if (it->first == prefix) {
          ns = it->second;
          break;
        }
      }
      if (ns != kOalNamespace || !KnownTargetType(v.substr(colon + 1))) {
        return fail(t, "the target type \"" + v + "\" is not one of OpenAstronomyLog 2.1");
      }
    }
    targets[Trim(*t.Attribute("id"))] = &t;
  }
  for (std::size_t k = i; k < root.Children.size(); ++k) {
    const Node& o = root.Children[k];
    if (o.Name != "observation") return fail(o, "<" + o.Name + "> after the sections");
    if (const std::string* id = o.Attribute("id"); id != nullptr) {
      if (!ids.insert(Trim(*id)).second) return fail(o, "the id \"" + *id + "\" twice");
    }
    const auto& order = ObservationOrder();
    std::size_t at = 0;
    std::string last;
    const Node* target = nullptr;
    const Node* begin = nullptr;
    const Node* site = nullptr;
    std::string description;
    int results = 0;
    for (const Node& c : o.Children) {
      // The search starts at the rank of the child before and only goes forward: elements may be
      // left out, but none may come after a later one. After target at 3, begin is found at 4,
      // while site, at 1, runs to the end and is refused. The same name twice in a row is allowed
      // for result and image only.
      std::size_t place_of = at;
      while (place_of < order.size() && order[place_of] != c.Name) ++place_of;
      const bool repeats = c.Name == "result" || c.Name == "image";
      if (place_of == order.size() || (place_of == at && c.Name == last && !repeats)) {
        return fail(c, "<" + c.Name + "> is not in its place in an observation");
      }
      at = place_of;
      last = c.Name;
      const std::string ref = Trim(c.Text);
      // The count comes first so that operator[] does not add an unknown reference to the map. The
      // kind is compared as well, so an observer's id is no valid target even though it exists.
      auto refers = [&](const char* kind) {
        return kind_of_id.count(ref) && kind_of_id[ref] == kind;
      };
      if ((c.Name == "observer" && !refers("observer")) || (c.Name == "site" && !refers("site")) ||
          (c.Name == "session" && !refers("session")) ||
          (c.Name == "target" && !refers("target")) || (c.Name == "scope" && !refers("scope")) ||
          (c.Name == "eyepiece" && !refers("eyepiece")) || (c.Name == "lens" && !refers("lens")) ||
          (c.Name == "filter" && !refers("filter")) || (c.Name == "imager" && !refers("imager"))) {
        return fail(c, "<" + c.Name + "> refers to \"" + ref + "\", which is no " + c.Name);
      }
      // Cannot be null here: refers has found the id to be that of a target, and the loop over the
      // targets has stored each of them.
      if (c.Name == "target") target = targets[ref];
      if (c.Name == "site") site = &c;
      if (c.Name == "begin") begin = &c;
      if (c.Name == "result") {
        const Node* d = c.Child("description");
        if (d == nullptr || c.Children.empty() || c.Children[0].Name != "description") {
          return fail(c, "a result needs its <description>");
        }
        // Several results make one description, parted by line feeds, so the first line of the
        // first result becomes the subject and the others go into the text.
        description += (results++ ? "\n" : "") + d->Text;
      }
    }
    if (o.Child("observer") == nullptr || target == nullptr || begin == nullptr || results == 0) {
      return fail(o, "an observation needs <observer>, <target>, <begin> and <result>");
    }
    Imported entry;
    bool zoned = false;
    if (!ParseDateTime(begin->Text, &entry.Utc, &zoned)) {
      return fail(*begin, "\"" + Trim(begin->Text) + "\" is no xsd:dateTime");
    }
    // A time without its zone is local time of the observation's site.
    if (!zoned && site != nullptr && site_zone.count(Trim(site->Text))) {
      // Until now Utc holds local time. The site's offset is a fixed number of minutes without
      // summer time: 22:00 at a site with 60 becomes 21:00 UTC. Only if the observation names no
      // site does the diary's own place, with its zone, decide.
      entry.Utc -= site_zone[Trim(site->Text)] * 60;
    } else if (!zoned) {
      entry.Utc -= MinutesAtLocal(place, entry.Utc) * 60;  // local time of the diary's place
    }
    const Node* name = target->Child("name");
    entry.Keyword = name->Text;
    // Our own export names a body in English and keeps the key word as its alias.
    const Body* body = BodyNamed(name->Text);
    // The alias replaces the name only if it means the same body: Sun with the alias SONNE gives
    // SONNE back, while an alias that is no known spelling leaves Sun, which Fit puts in capitals.
    for (const Node& c : target->Children) {
      if (body != nullptr && c.Name == "alias" && BodyNamed(c.Text) == body) {
        entry.Keyword = c.Text;
        break;
      }
    }
    entry.Description = description;
    out->push_back(entry);
  }
  return true;
}

// ---- CSV --------------------------------------------------------------------------------

bool ReadCsvRows(const std::string& text, std::vector<std::vector<std::string>>* rows,
                 std::vector<long>* lines, std::string* error) {
  std::size_t i = 0;
  long line = 1;
  while (i < text.size()) {
    std::vector<std::string> row;
    // Kept in step with rows, one number for each row. A quoted field can run over several lines,
    // so the row's index would not tell where it begins in the file.
    lines->push_back(line);
    for (;;) {
      std::string field;
      if (i < text.size() && text[i] == '"') {
        ++i;
        for (;;) {
          if (i >= text.size()) {
            *error = "line " + std::to_string(line) + ": a quoted field does not end";
            return false;
          }
          if (text[i] == '"') {
            // A doubled quote stands for one; a single one ends the field, after which only a
            // comma, a line end or the end of the text may follow.
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (text[i] == '\n') ++line;
          // The CR of a CR LF pair is dropped, so a line end inside a field becomes the single
          // line feed by which Fit parts the lines. A CR alone is kept.
          if (text[i] != '\r' || i + 1 >= text.size() || text[i + 1] != '\n') field += text[i];
          ++i;
        }
        if (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
          *error = "line " + std::to_string(line) + ": text after a quoted field";
          return false;
        }
      } else {
        while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
          if (text[i] == '"') {
            *error = "line " + std::to_string(line) + ": a quote inside an unquoted field";
            return false;
          }
          field += text[i++];
        }
      }
      row.push_back(field);
      // The loop goes on after a comma even at the end of the text, so a trailing comma gives one
      // more, empty field: "a," has two.
      if (i < text.size() && text[i] == ',') {
        ++i;
        continue;
      }
      // Takes CR LF, LF or CR alone as the end of a row. A line end that closes the file starts no
      // further row, as the outer loop stops there.
      if (i < text.size() && text[i] == '\r') ++i;
      if (i < text.size() && text[i] == '\n') ++i;
      ++line;
      break;
    }
    rows->push_back(row);
  }
  return true;
}

bool ReadCsv(const std::string& text, const Place& place, std::vector<Imported>* out,
             std::string* error) {
  std::vector<std::vector<std::string>> rows;
  std::vector<long> lines;
  if (!ReadCsvRows(text, &rows, &lines, error)) return false;
  // Starts at 1, because row 0 is the header, which ReadLog has compared already.
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const auto& row = rows[r];
    if (row.size() == 1 && row[0].empty()) continue;  // an empty line
    const std::string at = "line " + std::to_string(lines[r]) + ": ";
    if (row.size() != 7) {
      *error = at + "a row needs 7 fields, this one has " + std::to_string(row.size());
      return false;
    }
    Imported entry;
    bool zoned = false;
    // The first filled one of LocalIso, UtcIso and Date with Time decides the instant. A filled
    // field that cannot be read is an error and does not fall back to the next, and both ISO
    // fields must have an offset. If LocalIso was edited, UtcIso is thus not compared with it.
    if (!Trim(row[2]).empty()) {
      if (!ParseDateTime(row[2], &entry.Utc, &zoned) || !zoned) {
        *error = at + "LocalIso \"" + row[2] + "\" is no date and time with its offset";
        return false;
      }
    } else if (!Trim(row[3]).empty()) {
      if (!ParseDateTime(row[3], &entry.Utc, &zoned) || !zoned) {
        *error = at + "UtcIso \"" + row[3] + "\" is no date and time with its offset";
        return false;
      }
    } else {
      // Date and Time as the diary has them: local time of the place.
      const std::string d = Trim(row[0]), t = Trim(row[1]);
      std::int64_t s = 0;
      // The parts of the date are put into ISO order for ParseDateTime, so 03/31/2024 with
      // 02:30:00 is read as 2024-03-31T02:30:00 and gets the same range checks. The tests of
      // length and slashes come first, since the substr calls rely on them. An empty time counts
      // as midnight.
      if (d.size() != 10 || d[2] != '/' || d[5] != '/' ||
          !ParseDateTime(d.substr(6) + "-" + d.substr(0, 2) + "-" + d.substr(3, 2) + "T" +
                             (t.empty() ? "00:00:00" : t),
                         &s, &zoned)) {
        *error = at + "no date and time (Date \"" + d + "\", Time \"" + t + "\")";
        return false;
      }
      entry.Utc = s - MinutesAtLocal(place, s) * 60;
    }
    entry.Keyword = row[4];
    // Brings the two columns into the form an OpenAstronomyLog description has, first line for the
    // subject, so that Fit can treat both formats alike.
    entry.Description = row[5] + (row[6].empty() ? "" : "\n" + row[6]);
    out->push_back(entry);
  }
  return true;
}

}  // namespace

// ---- Import -----------------------------------------------------------------------------

bool ReadLog(const std::string& given, const Place& place, std::vector<Entry>* entries,
             ImportNotes* notes, std::string* error) {
  std::string text = given;
  // A byte order mark has to go before the format is determined, or neither the "<" nor the CSV
  // header would be found at the start.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  // 0 means that the text is valid UTF-8; otherwise it is the position of the first bad byte,
  // counted from 1 after a byte order mark. It is reported only once the format is known, so a
  // file of another kind is called unknown and not badly encoded.
  std::size_t bad = 0;
  {
    std::size_t i = 0;
    char32_t ch;
    while (i < text.size()) {
      const std::size_t at = i;
      if (!platform::NextUtf8Character(text, i, ch)) {
        bad = at + 1;
        break;
      }
    }
  }
  std::vector<Imported> read;
  // The content decides the format: "<" as the first character that is no blank means XML. A CSV
  // file must begin with the exact header, and the header must be followed by a line end or the
  // end of the text, so that one with further columns is refused.
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first != std::string::npos && text[first] == '<') {
    if (bad != 0) {
      *error = "not UTF-8 (byte " + std::to_string(bad) + ")";
      return false;
    }
    Node root;
    XmlReader reader(text);
    if (!reader.Read(&root, error)) {
      *error = "not well-formed XML: " + *error;
      return false;
    }
    if (!ReadOal(root, place, &read, error)) return false;
  } else if (text.compare(0, std::string(kCsvHeader).size(), kCsvHeader) == 0 &&
             (text.size() == std::string(kCsvHeader).size() ||
              text[std::string(kCsvHeader).size()] == '\r' ||
              text[std::string(kCsvHeader).size()] == '\n')) {
    if (bad != 0) {
      *error = "not UTF-8 (byte " + std::to_string(bad) + ")";
      return false;
    }
    if (!ReadCsv(text, place, &read, error)) return false;
  } else {
    *error = "neither an OpenAstronomyLog file nor a CSV file with the header " +
             std::string(kCsvHeader);
    return false;
  }
  // The bounds are the first second of year 1 and the last of year 9999, both in local time,
  // because the local date is what Fit writes. An instant just inside the range in UTC can still
  // be refused after the offset is added.
  const std::int64_t earliest = DaysFromCivil(1, 1, 1) * 86400;
  const std::int64_t latest = DaysFromCivil(10000, 1, 1) * 86400 - 1;
  for (std::size_t n = 0; n < read.size(); ++n) {
    const std::int64_t local = read[n].Utc + MinutesAtUtc(place, read[n].Utc) * 60;
    if (local < earliest || local > latest) {
      *error = "entry " + std::to_string(n + 1) +
               ": its date is outside the years 1 to 9999 that the diary holds";
      return false;
    }
    // Entries go out one by one as they pass the test, so when a later one is refused the earlier
    // ones are already in *entries and in the notes. The caller should use both only if the result
    // is true.
    entries->push_back(Fit(read[n], place, notes));
  }
  return true;
}

}  // namespace zendb::log
