// zenitharo-db check, the diary's part: the dates of a table with the diary's
// layout (character fields DATE of 10, TIME of 8 and SORTDATE of 14
// characters, as MYBOOK.DBF has them).
//
// A diary save writes DATE as its form hands it back, a calendar date
// "mm/dd/yyyy" (year 1..9999) or the blank date "  /  /    ", TIME as the form's
// "29:59:59" picture takes it (each place its digits or a blank, ":" fixed),
// and SORTDATE made from them: DATE characters 7 to 10, 1 to 2, 4 to 5, TIME
// characters 1 to 2, 4 to 5, 7 to 8. A record holding anything else was
// written by no save.
#pragma once

#include <string>

#include "db/dbf.h"

namespace zendb {

// True when the table has the diary's layout (see above).
bool HasDiaryLayout(db::DbfFile& data);

// Reads every record of a table with the diary's layout and prints each DATE,
// TIME or SORTDATE that no save writes as "FILE: record N: ..." (`shown` is the
// file's name), at most ten lines and then the count. Deleted records, and a
// record whose DATE, TIME and SORTDATE are all blank (one appended for an
// entry that was never saved), are passed over. Returns true when all is well;
// records that cannot be read are left to the caller's own reading.
bool CheckDiaryDates(db::DbfFile& data, const std::string& shown);

}  // namespace zendb
