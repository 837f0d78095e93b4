// The diary's log exchange on its tables: the entries of a diary read for an
// export, and the entries of a log added to a diary, the table written whole
// or not at all. The exchange formats themselves are in zenitharo-db-log.h.
// zenitharo-db log-export and log-import run through these, and so do the web
// page's log buttons (web_files.cpp); nothing here prints.
//
// Names are the engine's (relative to the working folder, at most 79
// characters). An import writes the new table and, for MYBOOK.DBF, its two
// indexes MYBKNDX1.TBX and MYBKNDX2.TBX in new files beside them and renames
// them into place, the indexes first and the data file last: a run that ends
// before the last rename leaves the diary as it was (an index renamed already
// no longer matches the data file, and the diary's open builds it afresh),
// after it the whole import. The caller holds the folder's lock.
#pragma once

#include <string>
#include <vector>

#include "app/zenitharo-db-log.h"

namespace zendb::log {

// Why a diary operation failed: an engine error, left pending for the caller
// to report naming File (or Shown when the engine recorded the file
// Recorded), or else a one-line Message.
struct Failure {
  bool Engine = false;
  std::string File, Recorded, Shown;
  std::string Message;
};

// The place of the Location.cfg in the working folder (the built-in place
// without one), read as the program reads it; the zone replaced by `zone`
// when one was given. The program's state is left as it was.
Place LoadPlace(bool zone_given, double zone);

// The diary's entries in date order (records appended and never saved passed
// over); *undated counts those without a calendar date, which are left out.
// *shown: the diary's full name, code page 437.
bool ReadDiary(const std::string& name, std::vector<Entry>* entries, long* undated,
               std::string* shown, Failure* failure);

// Adds the entries that the diary does not hold yet (same date, time, key word
// and subject: skipped and counted); writes nothing when `dry_run`. On success
// *summary is the one line the tool prints ("FILE: N entries added, M there
// already (skipped)...").
bool ImportIntoDiary(const std::string& name, const std::vector<Entry>& imported,
                     const ImportNotes& notes, bool dry_run, std::string* summary,
                     Failure* failure);

}  // namespace zendb::log
