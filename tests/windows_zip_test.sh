#!/usr/bin/env bash
# The Windows release zip: named after the project's version, holding exactly
# zorvane.exe (the program as built), README.md, and the manual page as text
# (CR LF line ends, no overstrikes or escapes left) and as HTML.
#   windows_zip_test.sh ZIP ZORVANE_EXE SOURCE_DIR
set -uo pipefail
zip=${1:?usage: windows_zip_test.sh ZIP ZORVANE_EXE SOURCE_DIR}
exe=${2:?usage: windows_zip_test.sh ZIP ZORVANE_EXE SOURCE_DIR}
src=${3:?usage: windows_zip_test.sh ZIP ZORVANE_EXE SOURCE_DIR}
die() { echo "FAIL: $*"; exit 1; }

version=$(sed -nE 's/^project\(zorvane VERSION ([0-9.]+) .*/\1/p' "$src/CMakeLists.txt")
[[ -n $version ]] || die "no version in $src/CMakeLists.txt"
[[ $(basename "$zip") == "zorvane-$version-windows-x86_64.zip" ]] || die "the zip is named $(basename "$zip")"
[[ -f $zip ]] || die "$zip is missing"

tmp=$(mktemp -d /tmp/zorvane-zip.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
listed=$(cd "$tmp" && cmake -E tar tf "$zip" | sort | tr '\n' ' ')
[[ $listed == "README.md zorvane.exe zorvane.html zorvane.txt " ]] || die "the zip holds: $listed"
(cd "$tmp" && cmake -E tar xf "$zip") || die "cannot unpack $zip"

cmp -s "$tmp/zorvane.exe" "$exe" || die "zorvane.exe is not the program as built ($exe)"
[[ $(head -c 2 "$tmp/zorvane.exe") == MZ ]] || die "zorvane.exe is no Windows program"
cmp -s "$tmp/README.md" "$src/README.md" || die "README.md is not the source's"

txt=$tmp/zorvane.txt
lines=$(wc -l <"$txt")
[[ $lines -gt 50 ]] || die "zorvane.txt has only $lines lines"
[[ $(grep -c $'\r$' "$txt") -eq $lines ]] || die "a line of zorvane.txt lacks its CR LF"
! LC_ALL=C grep -q $'[\b\e]' "$txt" || die "zorvane.txt holds backspaces or escapes"
for heading in NAME SYNOPSIS DESCRIPTION; do
  grep -q "^$heading"$'\r$' "$txt" || die "zorvane.txt has no $heading heading"
done
grep -q '^ *zorvane *- *rank' "$txt" || die "zorvane.txt lacks the name line"

html=$tmp/zorvane.html
grep -q '^<html>' "$html" && grep -q '</html>' "$html" || die "zorvane.html is not a whole HTML page"
grep -q 'SYNOPSIS' "$html" || die "zorvane.html has no SYNOPSIS"
! grep -q 'CreationDate' "$html" || die "zorvane.html carries the time it was made"
echo "PASS: $(basename "$zip"): $listed"
