#!/usr/bin/env bash
# The bash completion: what it offers for a command line typed so far.
#   completion_test.sh COMPLETION_FILE ZENITHARO ZENITHARO_EPHEM ZENITHARO_DB ZENITHARO_ALMANAC
set -u
. "$1"
declare -A exe=([zenitharo]="$2" [zenitharo-ephem]="$3" [zenitharo-db]="$4" [zenitharo-almanac]="$5")
declare -A fn=([zenitharo]=_zenitharo [zenitharo-ephem]=_zenitharo_ephem [zenitharo-db]=_zenitharo_db
           [zenitharo-almanac]=_zenitharo_almanac)
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir maps "my folder"
cp "$(dirname "$1")/../../data/CITY.DBF" CITY.DBF
touch INDEX1.TBX notes.txt view.png VIEW2.PNG "my folder/x.dbf" HORIZONT.DAT
failed=0

# expect "LINE" "WORD WORD ..." : completing the last word of LINE (a trailing
# space starts a new, empty word) offers exactly those words, sorted.
expect() {
  local line="$1" want="$2" got
  read -r -a COMP_WORDS <<<"$line"
  [ "${line% }" != "$line" ] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  local program="${COMP_WORDS[0]}"
  COMP_WORDS[0]="${exe[$program]}"
  COMPREPLY=()
  "${fn[$program]}" 2>/dev/null
  got="$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ')"
  got="${got% }"
  if [ "$got" != "$want" ]; then
    echo "FAIL: '$line'"; echo "  got:  $got"; echo "  want: $want"; failed=1
  fi
}

expect "zenitharo --he" "--headless --help"
expect "zenitharo --d" "--dir"
expect "zenitharo /" "/1 /2 /3 /4 /5"
expect "zenitharo --dir " "maps/ my folder/"
expect "zenitharo --dir m" "maps/ my folder/"
expect "zenitharo --snap " "VIEW2.PNG maps/ my folder/ view.png"
expect "zenitharo --keys " ""
expect "zenitharo-ephem --fo" "--format"
expect "zenitharo-ephem --format " "csv json table"
expect "zenitharo-ephem --format j" "json"
expect "zenitharo-ephem --date " "now"
expect "zenitharo-ephem --date n" "now"
expect "zenitharo-ephem --date 2" ""
expect "zenitharo-ephem --to " ""
expect "zenitharo-almanac --from " "now"
expect "zenitharo-ephem --tz Europe/Zu" "Europe/Zurich"
expect "zenitharo-almanac --tz Pacific/Ch" "Pacific/Chatham Pacific/Chuuk"
expect "zenitharo-almanac --tz Antarctica/" ""
expect "zenitharo-ephem --t" "--time --to --topocentric --tz"
expect "zenitharo-almanac --to n" "now"
expect "zenitharo-db " "check dump index"
expect "zenitharo-db d" "dump"
expect "zenitharo-db --h" "--help"
expect "zenitharo-db dump " "CITY.DBF maps/ my folder/"
expect "zenitharo-db check CITY.DBF " "INDEX1.TBX maps/ my folder/"
expect "zenitharo-db check CITY.DBF INDEX1.TBX " "INDEX1.TBX maps/ my folder/"
expect "zenitharo-db index CITY.DBF " "COUNTRY LATITUDE LOCATION LONGITUDE REMARK TZNAME ZONE"
expect "zenitharo-db index CITY.DBF LO" "LOCATION LONGITUDE"
expect "zenitharo-db index missing.DBF " ""
expect "zenitharo-db index CITY.DBF LOCATION " "INDEX1.TBX maps/ my folder/"
expect "zenitharo-almanac --ev" "--events"
expect "zenitharo-almanac --format " "csv ics json table"
expect "zenitharo-almanac --horizon " "HORIZONT.DAT flat maps/ my folder/ profile"
expect "zenitharo-almanac --horizon p" "profile"
expect "zenitharo-almanac --events " "jupiter phases phenomena rise-set twilight"
expect "zenitharo-almanac --events phases,t" "phases,twilight"
expect "zenitharo-almanac --events rise-set,twilight," "rise-set,twilight,jupiter rise-set,twilight,phases rise-set,twilight,phenomena"
expect "zenitharo-almanac --bodies Sun,M" "Sun,Mars Sun,Mercury Sun,Moon"
[ "$failed" = 0 ] && echo "completion: ok"
exit "$failed"
