#!/usr/bin/env bash
# The Windows release zip: named after the project's version, holding exactly
# README-WINDOWS.txt (listed first), zorvane.exe (the program as built), the
# Windows manual as text and as HTML, README.md and the JSON Schema. The text
# files have CR LF line ends; the manual and the read-me are plain ASCII,
# speak of Windows only (no Linux command or path), and the manual keeps
# every fact of the manual page that a Windows sysop can meet: each option,
# environment variable, exit code, DOS error number and location code.
#   windows_zip_test.sh ZIP ZORVANE_EXE SOURCE_DIR MANUAL_PAGE
# (MANUAL_PAGE: the Windows manual's roff source as built.)
set -uo pipefail
usage="usage: windows_zip_test.sh ZIP ZORVANE_EXE SOURCE_DIR MANUAL_PAGE"
zip=${1:?$usage}
exe=${2:?$usage}
src=${3:?$usage}
page=${4:?$usage}
failed=0
die() { echo "FAIL: $*"; exit 1; }
fail() { echo "FAIL: $*"; failed=1; }

version=$(sed -nE 's/^project\(zorvane VERSION ([0-9.]+) .*/\1/p' "$src/CMakeLists.txt")
[[ -n $version ]] || die "no version in $src/CMakeLists.txt"
[[ $(basename "$zip") == "zorvane-$version-windows-x86_64.zip" ]] || die "the zip is named $(basename "$zip")"
[[ -f $zip ]] || die "$zip is missing"
zip=$(realpath "$zip")

tmp=$(mktemp -d /tmp/zorvane-zip.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
in_order=$(cd "$tmp" && cmake -E tar tf "$zip")
listed=$(sort <<<"$in_order" | tr '\n' ' ')
[[ $listed == "README-WINDOWS.txt README.md zorvane-report.schema.json zorvane.exe zorvane.html zorvane.txt " ]] ||
  die "the zip holds: $listed"
[[ $(head -n 1 <<<"$in_order") == README-WINDOWS.txt ]] || fail "README-WINDOWS.txt is not the zip's first file"
(cd "$tmp" && cmake -E tar xf "$zip") || die "cannot unpack $zip"

cmp -s "$tmp/zorvane.exe" "$exe" || fail "zorvane.exe is not the program as built ($exe)"
[[ $(head -c 2 "$tmp/zorvane.exe") == MZ ]] || fail "zorvane.exe is no Windows program"
cmp -s "$tmp/zorvane-report.schema.json" "$src/share/zorvane-report.schema.json" ||
  fail "zorvane-report.schema.json is not the source's"

# --- text files: CR LF line ends, the read-mes as their sources say ---------
crlf_only() {
  local file=$1 name
  name=$(basename "$file")
  local lines crs
  lines=$(wc -l <"$file")
  crs=$(tr -cd '\r' <"$file" | wc -c)
  [[ $lines -gt 0 && $(tail -c 1 "$file" | od -An -c | tr -d ' ') == '\n' ]] || fail "$name does not end with a line end"
  [[ $(grep -c $'\r$' "$file") -eq $lines && $crs -eq $lines ]] ||
    fail "$name: $((lines - $(grep -c $'\r$' "$file"))) of its $lines lines lack CR LF, or a CR stands elsewhere"
}
for text in README-WINDOWS.txt README.md zorvane.txt; do crlf_only "$tmp/$text"; done
tr -d '\r' <"$tmp/README.md" | cmp -s - "$src/README.md" || fail "README.md is not the source's (but for CR LF)"
tr -d '\r' <"$tmp/README-WINDOWS.txt" | cmp -s - "$src/packaging/windows/README-WINDOWS.txt" ||
  fail "README-WINDOWS.txt is not the source's (but for CR LF)"

# Printable ASCII and CR LF only: what Notepad and a CP437 console both show
# as written (no Unicode hyphen, curly quote, tab, backspace or escape).
for text in README-WINDOWS.txt zorvane.txt; do
  bad=$(LC_ALL=C grep -n $'[^ -~\r]' "$tmp/$text" | head -3)
  [[ -z $bad ]] || fail "$text holds bytes outside printable ASCII, e.g. on: $bad"
done

# Nothing of Linux: its commands, its paths, its signals.
linux='\blp\b|\blpadmin\b|\blpstat\b|\bcron|crontab|\bsh -c\b|\bbash\b|/srv/|/home/|/usr/|/etc/|/dev/|/tmp/|~/|\$HOME\b|\bsudo\b|apt-get|dosemu|\bSIG[A-Z]{3,}\b|\bflock\b|\bulimit\b|\bchmod\b|\bmake -C\b|\bLPDEST\b'
for text in README-WINDOWS.txt zorvane.txt; do
  bad=$(grep -nE "$linux" "$tmp/$text" | head -5)
  [[ -z $bad ]] || fail "$text speaks of Linux: $bad"
done

# --- the manual: whole, as a manual, in Windows' terms ----------------------
txt=$tmp/zorvane.txt
lines=$(wc -l <"$txt")
[[ $lines -gt 400 ]] || fail "zorvane.txt has only $lines lines"
for heading in NAME SYNOPSIS DESCRIPTION "BEFORE THE FIRST RUN" OPTIONS "JSON DOCUMENT" ENVIRONMENT PRINTING \
  "NIGHTLY RUN" FILES "EXIT STATUS" DIAGNOSTICS EXAMPLES "SEE ALSO"; do
  grep -q "^$heading"$'\r$' "$txt" || fail "zorvane.txt has no $heading heading"
done
grep -q '^ *zorvane *- *rank' "$txt" || fail "zorvane.txt lacks the name line"
for windows in 'schtasks /Create' 'set ZORVANE_DRIVE_C=C:\BBS' 'setx ZORVANE_DRIVE_C' "Windows' default printer" \
  'C:\Zorvane\zorvane.exe' 'ZORVANE_DOSBOX_CONF=%LOCALAPPDATA%'; do
  grep -qF -- "$windows" "$txt" || fail "zorvane.txt does not say: $windows"
done

# The part of the manual page between two of its headings.
section() { awk -v from=".SH $1" -v to=".SH $2" '$0 == from { on = 1; next } $0 == to { on = 0 } on' "$src/man/zorvane.1"; }
# The part of the text manual between two of its headings.
txt_section() { tr -d '\r' <"$txt" | awk -v from="$1" -v to="$2" '$0 == from { on = 1; next } $0 == to { on = 0 } on'; }
# Whether a line of standard input starts with $1.
starts_a_line() {
  local line
  while IFS= read -r line; do [[ $line == "$1"* ]] && return 0; done
  return 1
}
unroff() { sed -E 's/\\-/-/g; s/\\e/\\/g; s/\\f[BIRP]//g'; }

# Each option of the manual page, as the heading of its entry.
options=$(section OPTIONS 'JSON DOCUMENT' | awk 'prev == ".TP" && /^\.BI? \\-/ { print $2 } { prev = $0 }' | unroff)
[[ $(wc -w <<<"$options") -ge 20 ]] || fail "only these options found in the manual page: $options"
# (Each part taken whole first: grep -q on a pipe would cut it short.)
entries=$(txt_section OPTIONS "JSON DOCUMENT")
for option in $options; do
  [[ $option == - ]] && option=-nnn
  starts_a_line "       $option" <<<"$entries" || fail "zorvane.txt has no entry for the option $option"
done
# Each ZORVANE_ variable of the manual page, as the heading of its entry.
variables=$(section ENVIRONMENT FILES | awk 'prev == ".TP" && /^\.BI? ZORVANE_/ { print $2 } { prev = $0 }')
[[ $(wc -w <<<"$variables") -ge 4 ]] || fail "only these variables found in the manual page: $variables"
entries=$(txt_section ENVIRONMENT PRINTING)
for variable in $variables; do
  grep -q "^       $variable" <<<"$entries" || fail "zorvane.txt has no entry for $variable"
done
# Each exit code; 129 is SIGHUP's, which Windows has not.
codes=$(section 'EXIT STATUS' DIAGNOSTICS | awk 'prev ~ /^\.T[PQ]/ && /^\.B [0-9]/ { $1 = ""; print } { prev = $0 }')
[[ $(wc -w <<<"$codes") -ge 15 ]] || fail "only these exit codes found in the manual page: $codes"
exits=$(txt_section "EXIT STATUS" DIAGNOSTICS | grep -E '^       [0-9]')
for code in $codes; do
  [[ $code == 129 ]] && continue
  grep -qw "$code" <<<"$exits" || fail "zorvane.txt's EXIT STATUS does not list exit code $code"
done
# Each DOS error number of the fatal line.
errors=$(section DIAGNOSTICS EXAMPLES | sed -nE 's/^\.B ([0-9]{3})$/\1/p' | sort -u)
[[ $(wc -w <<<"$errors") -ge 11 ]] || fail "only these error numbers found in the manual page: $errors"
entries=$(txt_section DIAGNOSTICS EXAMPLES)
for error in $errors; do
  grep -q "^       $error " <<<"$entries" || fail "zorvane.txt does not list error $error"
done
# Each location code the program has (src/base/sites.h), and no other.
sites=$(grep -oE "^ *k[A-Za-z0-9]+ = 0x[0-9A-F]{4}'[0-9A-F]{4}" "$src/src/base/sites.h" |
  sed -E "s/.*0x([0-9A-F]{4})'([0-9A-F]{4})/\1:\2/" | sort)
[[ $(wc -l <<<"$sites") -ge 40 ]] || fail "only $(wc -l <<<"$sites") location codes found in sites.h"
listed_sites=$(sed -nE 's/^       ([0-9A-F]{4}:[0-9A-F]{4})   .*/\1/p' <<<"$entries" | sort)
[[ $listed_sites == "$sites" ]] ||
  fail "zorvane.txt's location codes differ from sites.h's: $(diff <(echo "$sites") <(echo "$listed_sites") | grep '^[<>]' | tr '\n' ' ')"

# The page it is rendered from draws no warning from groff.
warnings=$(LC_ALL=C.UTF-8 groff -man -ww -z "$page" 2>&1)
[[ -z $warnings ]] || fail "groff warns about $page: $warnings"

# --- the read-me: what to set first, the two commands, where the manual is --
readme=$tmp/README-WINDOWS.txt
for says in 'set ZORVANE_DRIVE_C=C:\BBS' 'ZORVANE_DOSBOX_CONF=' '-i=C:\SL' \
  'C:\Zorvane\zorvane.exe -i=C:\SL' 'C:\Zorvane\zorvane.exe -s -d -cf -e=BBS -i=C:\SL' 'zorvane.txt'; do
  grep -qF -- "$says" "$readme" || fail "README-WINDOWS.txt does not say: $says"
done
[[ $(wc -l <"$readme") -le 100 ]] || fail "README-WINDOWS.txt is not short: $(wc -l <"$readme") lines"

html=$tmp/zorvane.html
grep -q '^<html>' "$html" && grep -q '</html>' "$html" || fail "zorvane.html is not a whole HTML page"
grep -q 'SYNOPSIS' "$html" && grep -q 'schtasks' "$html" || fail "zorvane.html is not the Windows manual"
! grep -q 'CreationDate' "$html" || fail "zorvane.html carries the time it was made"
! grep -qE "$linux" "$html" || fail "zorvane.html speaks of Linux: $(grep -oE "$linux" "$html" | head -3 | tr '\n' ' ')"

[[ $failed -eq 0 ]] || exit 1
echo "PASS: $(basename "$zip"): $listed"
