// The location database screen: browse, search, edit and add places of the
// city table (CITY.DBF with INDEX1.TBX on LOCATION and INDEX2.TBX on COUNTRY),
// show one on the world map, and take one over as the observer's place.
#pragma once

#include <string>

namespace place {

// Runs the screen in text mode until F7, F8, F9 or Backspace. After F7 and F8
// shell::Sky's PlaceName, Longitude, Latitude, TimeZone and ZoneName hold the
// selected place (UseSelectedCity), the instant taken over as
// shell::TakePlaceKeepingNow says; F7 also rewrites Location.cfg. The zone
// field of a place with a named zone (TZNAME) shows the offset in force at the
// views' instant; a zone typed into it (Ctrl+F5) makes the place's zone fixed
// (TZNAME blank). F7 and F8 on a place whose zone lies
// outside shell::kZoneMin..kZoneMax, and an F7 whose save fails, take nothing
// over, write nothing and leave not: a line at row 24 says why ("  Zone -99 not
// within -12 .. +14 !  ^F5 edits it  ", "  Location not saved (error 5) !  F8
// uses it unsaved  ") until the next key. Leaves the text screen cleared to black.
// After an engine error it writes the error line, closes the table and ends the
// program with exit code 1 (through
// TheScreenState().EndProgram, place/screen_state.h). It holds the folder lock
// (platform/folder_lock.h) while it runs; when another program holds it, it
// shows the tables-in-use notice and returns at once, touching no file.
void LocationScreen();

// Copies the current record of the open city table into shell::Sky: PlaceName
// (LOCATION without its first character), Longitude, Latitude, TimeZone (the
// standard ZONE) and ZoneName (TZNAME when the zone table knows it, else "":
// a fixed zone; a table without the field has fixed zones only).
// Does nothing and returns false when the screen's table is not open or empty,
// or when the record's zone lies outside shell::kZoneMin..kZoneMax.
bool UseSelectedCity();

// F2 of the screen: the current place on the world map in the 640x480 mode;
// waits until a key is waiting (it stays unread), then redraws the screen.
void ShowPlaceOnMap();

// The error line of the location screen for an engine error code and file.
std::string EngineErrorLine(int code, const std::string& file);

}  // namespace place
