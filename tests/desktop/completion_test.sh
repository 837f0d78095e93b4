#!/usr/bin/env bash
# The bash completion: what it offers for a command line typed so far.
#   completion_test.sh COMPLETION_FILE ZENITHARO ZENITHARO_EPHEM ZENITHARO_DB
set -u
. "$1"
declare -A exe=([zenitharo]="$2" [zenitharo-ephem]="$3" [zenitharo-db]="$4")
declare -A fn=([zenitharo]=_zenitharo [zenitharo-ephem]=_zenitharo_ephem [zenitharo-db]=_zenitharo_db)
work="$(mktemp -d)"; trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir maps "my folder"
cp "$(dirname "$1")/../../data/CITY.DBF" CITY.DBF
touch INDEX1.TBX notes.txt view.png VIEW2.PNG "my folder/x.dbf"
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
expect "zenitharo-ephem --date " ""
expect "zenitharo-db " "check dump index"
expect "zenitharo-db d" "dump"
expect "zenitharo-db --h" "--help"
expect "zenitharo-db dump " "CITY.DBF maps/ my folder/"
expect "zenitharo-db check CITY.DBF " "INDEX1.TBX maps/ my folder/"
expect "zenitharo-db check CITY.DBF INDEX1.TBX " "INDEX1.TBX maps/ my folder/"
expect "zenitharo-db index CITY.DBF " "COUNTRY LATITUDE LOCATION LONGITUDE REMARK ZONE"
expect "zenitharo-db index CITY.DBF LO" "LOCATION LONGITUDE"
expect "zenitharo-db index missing.DBF " ""
expect "zenitharo-db index CITY.DBF LOCATION " "INDEX1.TBX maps/ my folder/"
[ "$failed" = 0 ] && echo "completion: ok"
exit "$failed"
