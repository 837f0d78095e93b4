# Bash completion for zenitharo, zenitharo-ephem, zenitharo-db and zenitharo-almanac.
# Installed four times (share/bash-completion/completions/<program>), so that
# bash-completion finds it by any of the four names; each copy sets up all four.
# The options offered are those the program's own --help lists, so they follow
# the program.

# The long options that "PROGRAM --help" names.
_zenitharo_options() {
  "$1" --help 2>&1 | grep -oE -- '--[A-Za-z0-9][A-Za-z0-9-]*' | sort -u
}

# Adds to COMPREPLY the folders and the files whose name ends in one of the
# given extensions, in any case (the database's files are often upper case);
# with no extension, just the folders.
_zenitharo_files() {
  local cur="$1"; shift
  local f ext lower
  local IFS=$'\n'
  for f in $(compgen -d -- "$cur"); do COMPREPLY+=("$f/"); done
  for f in $(compgen -f -- "$cur"); do
    [ -d "$f" ] && continue
    lower="$(printf '%s' "$f" | tr '[:upper:]' '[:lower:]')"
    for ext in "$@"; do
      if [ "${lower%."$ext"}" != "$lower" ]; then COMPREPLY+=("$f"); break; fi
    done
  done
  compopt -o nospace -o filenames 2>/dev/null
}

_zenitharo_words() {  # words to offer (separated by blanks), the word being completed
  local w
  COMPREPLY=()
  while IFS= read -r w; do
    [ -n "$w" ] && COMPREPLY+=("$w")
  done < <(IFS=$' \t\n' compgen -W "$1" -- "$2")
}

_zenitharo() {
  local cur="${COMP_WORDS[COMP_CWORD]}" prev="${COMP_WORDS[COMP_CWORD-1]}"
  COMPREPLY=()
  case "$prev" in
    --dir) _zenitharo_files "$cur"; return ;;
    --snap) _zenitharo_files "$cur" png; return ;;
    --keys|--clock) return ;;
  esac
  case "$cur" in
    -*) _zenitharo_words "$(_zenitharo_options "${COMP_WORDS[0]}")" "$cur" ;;
    /*) _zenitharo_words "/1 /2 /3 /4 /5" "$cur" ;;
  esac
}

# --tz: the zones of the tz database's inhabited places (zone.tab), which the tools know but
# for the research stations of Antarctica.
_zenitharo_tz() {
  local tab=/usr/share/zoneinfo/zone.tab
  [ -r "$tab" ] || return
  _zenitharo_words "$(awk '!/^#/ && $3 !~ /^Antarctica\// { print $3 }' "$tab")" "$1"
}

_zenitharo_ephem() {
  local cur="${COMP_WORDS[COMP_CWORD]}" prev="${COMP_WORDS[COMP_CWORD-1]}"
  COMPREPLY=()
  case "$prev" in
    --format) _zenitharo_words "table csv json" "$cur"; return ;;
    --date) _zenitharo_words "now" "$cur"; return ;;  # or a date, which is typed
    --tz) _zenitharo_tz "$cur"; return ;;
    --to|--time|--zone|--lon|--lat|--step) return ;;
  esac
  _zenitharo_words "$(_zenitharo_options "${COMP_WORDS[0]}")" "$cur"
}

# A comma list (--events, --bodies): the words not given yet, after what is typed up to the
# last comma.
_zenitharo_list() {
  local words="$1" cur="$2" head="" w
  [ "${cur%,*}" != "$cur" ] && head="${cur%,*},"
  COMPREPLY=()
  for w in $words; do
    case ",$head" in *",$w,"*) continue ;; esac
    [[ "$w" == "${cur##*,}"* ]] && COMPREPLY+=("$head$w")
  done
  compopt -o nospace 2>/dev/null
}

_zenitharo_almanac() {
  local cur="${COMP_WORDS[COMP_CWORD]}" prev="${COMP_WORDS[COMP_CWORD-1]}"
  COMPREPLY=()
  case "$prev" in
    --format) _zenitharo_words "table csv json ics" "$cur"; return ;;
    --dir) _zenitharo_files "$cur"; return ;;
    --horizon)
      _zenitharo_files "$cur" dat
      local w
      for w in flat profile; do [[ "$w" == "$cur"* ]] && COMPREPLY+=("$w"); done
      return
      ;;
    --events) _zenitharo_list "rise-set twilight phases jupiter phenomena" "$cur"; return ;;
    --bodies)
      _zenitharo_list "Sun Moon Mercury Venus Mars Jupiter Saturn Uranus Neptune Pluto" "$cur"
      return
      ;;
    --from|--to) _zenitharo_words "now" "$cur"; return ;;  # or an instant, which is typed
    --tz) _zenitharo_tz "$cur"; return ;;
    --days|--lon|--lat|--zone|--separation) return ;;
  esac
  _zenitharo_words "$(_zenitharo_options "${COMP_WORDS[0]}")" "$cur"
}

_zenitharo_db() {
  local cur="${COMP_WORDS[COMP_CWORD]}"
  local i command="" arg=0
  COMPREPLY=()
  # The sub-command is the first word that is not an option; arg counts the
  # words after it up to the one being completed.
  for ((i = 1; i < COMP_CWORD; i++)); do
    if [ -z "$command" ]; then
      case "${COMP_WORDS[i]}" in -*) ;; *) command="${COMP_WORDS[i]}" ;; esac
    else
      arg=$((arg + 1))
    fi
  done
  if [ -z "$command" ]; then
    case "$cur" in
      -*) _zenitharo_words "$(_zenitharo_options "${COMP_WORDS[0]}")" "$cur" ;;
      *) _zenitharo_words "dump check index" "$cur" ;;
    esac
    return
  fi
  case "$command:$arg" in
    dump:0|check:0|index:0) _zenitharo_files "$cur" dbf ;;
    check:*|index:2) _zenitharo_files "$cur" tbx ;;
    index:1)
      # The table's field names, from the header line of its dump.
      local table="${COMP_WORDS[i - 1]}" fields
      table="${table/#\~/$HOME}"
      [ -r "$table" ] || return
      fields="$("${COMP_WORDS[0]}" dump "$table" 2>/dev/null | head -n 1 | tr -d '\r' | tr ',' ' ')"
      _zenitharo_words "${fields#deleted }" "$cur"
      ;;
  esac
}

complete -F _zenitharo zenitharo
complete -F _zenitharo_ephem zenitharo-ephem
complete -F _zenitharo_db zenitharo-db
complete -F _zenitharo_almanac zenitharo-almanac
