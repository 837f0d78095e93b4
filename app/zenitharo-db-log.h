// zenitharo-db log-export and log-import: the diary's entries as an
// OpenAstronomyLog 2.1 file or a CSV file, and such files read back into the
// diary.
//
// An entry is what a diary save writes: DATE "mm/dd/yyyy" and TIME "hh:mm:ss",
// both local time of the place of the folder's Location.cfg, the key word (15
// characters), the subject (40) and ten text lines (70 each), in code page 437.
// The files are UTF-8. In the OpenAstronomyLog file each entry is one
// observation: its begin the entry's instant with the place's offset, its
// target the key word (a typed solar-system target when the key word names a
// body the program shows, in its own spelling or in English), its one result's
// description the subject and the ten lines, one to a line, trailing blanks
// dropped. The CSV file has the header row
//   Date,Time,LocalIso,UtcIso,Keyword,Subject,Text
// with the ten lines joined by line feeds in Text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zendb::log {

// The widths of the diary's fields.
inline constexpr std::size_t kKeywordWidth = 15;
inline constexpr std::size_t kSubjectWidth = 40;
inline constexpr std::size_t kLineWidth = 70;
inline constexpr int kLineCount = 10;

// One diary entry, code page 437, the texts without their padding.
struct Entry {
  std::string Date;  // mm/dd/yyyy
  std::string Time;  // hh:mm:ss
  std::string Keyword;
  std::string Subject;
  std::array<std::string, kLineCount> Lines;
};

// The place the entries' times are local time of.
struct Place {
  std::string Name;          // code page 437
  double EastLongitude = 0;  // degrees, east positive
  double Latitude = 0;       // degrees, north positive
  int ZoneMinutes = 0;       // local time = UTC + ZoneMinutes, the standard zone
  int Zone = -1;             // a named zone (zones/zones.h) whose offset at each
                             // instant is in force; -1: ZoneMinutes always
};

// The OpenAstronomyLog 2.1 file of the entries (in the order given; each with
// a date that is a calendar date).
std::string ExportOal(const std::vector<Entry>& entries, const Place& place,
                      const std::string& observer_utf8);
// The CSV file of the entries (CR LF after each row).
std::string ExportCsv(const std::vector<Entry>& entries, const Place& place);

// One CSV field (RFC 4180): quoted, its quotes doubled, when it holds a comma,
// a quote, CR or LF; else as it is.
std::string CsvField(const std::string& text);

// The first bytes of each kind of file, by which an output may replace a file.
std::string OalSignature();
std::string CsvSignature();

// What reading a file into entries changed.
struct ImportNotes {
  long CutEntries = 0;     // entries whose texts did not fit their fields
  long CutCharacters = 0;  // the characters of them that could not be stored
  long Replaced = 0;       // characters without a code page 437 form, stored as "?"
};

// Reads an OpenAstronomyLog 2.1 or a CSV file (told apart by their content)
// into entries, their instants as local time of `place`. False with a one-line
// reason in *error when the file is neither, does not follow its format in
// what is read, or holds an instant whose local date the diary cannot hold.
bool ReadLog(const std::string& text, const Place& place, std::vector<Entry>* entries,
             ImportNotes* notes, std::string* error);

}  // namespace zendb::log
