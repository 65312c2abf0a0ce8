#!/usr/bin/env bash
# Installs a finished build tree into a temporary prefix, builds the Debian
# package from it in a temporary directory, checks the package's control
# data and contents, unpacks it into a temporary root, runs the unpacked
# binary on a tiny board, checks the copyright file and the changelog, and
# runs lintian on the package (skipped with a message where lintian is not
# installed; scripts/setup.sh installs it).
#   package_test.sh BUILD_DIR TINY_BOARD_TOOL
set -uo pipefail
build=${1:?usage: package_test.sh BUILD_DIR TINY_BOARD_TOOL}
tiny_board=${2:?usage: package_test.sh BUILD_DIR TINY_BOARD_TOOL}
build=$(realpath "$build")
tiny_board=$(realpath "$tiny_board")
src=$(realpath "$(dirname "$0")/..")

for tool in cpack dpkg-deb; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# 0. cmake --install puts the binary and the manual page under the prefix.
if timeout 120 cmake --install "$build" --prefix "$tmp/prefix" >"$tmp/install.log" 2>&1 &&
   [[ -x $tmp/prefix/bin/zorvane && -f $tmp/prefix/share/man/man1/zorvane.1.gz ]]; then
  pass "cmake --install: bin/zorvane and share/man/man1/zorvane.1.gz"
else
  cat "$tmp/install.log"
  fail "cmake --install did not install bin/zorvane and share/man/man1/zorvane.1.gz"
fi

# 1. Build the package, under umask 077 so that modes that follow the umask
# show up as non-standard below.
if ! (umask 077 && timeout 240 cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1); then
  cat "$tmp/cpack.log"
  echo "FAIL: cpack -G DEB"
  exit 1
fi
debs=("$tmp"/pkg/*.deb)
if [[ ${#debs[@]} -ne 1 || ! -f ${debs[0]} ]]; then
  echo "FAIL: expected one .deb in $tmp/pkg, found: ${debs[*]}"
  exit 1
fi
deb=${debs[0]}
pass "built $(basename "$deb")"

# 2. Control data.
info=$(dpkg-deb -I "$deb") || { echo "FAIL: dpkg-deb -I"; exit 1; }
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == zorvane ]] && pass "Package: zorvane" || fail "Package is '$(field Package)'"
[[ -n $(field Maintainer) ]] && pass "Maintainer: $(field Maintainer)" || fail "no Maintainer"
[[ -n $(field Version) ]] && pass "Version: $(field Version)" || fail "no Version"
[[ $(field Description) == *"download bulletins"* ]] && pass "Description" || fail "Description is '$(field Description)'"
depends=$(field Depends)
for lib in libc6 libstdc++6; do
  [[ $depends == *"$lib"* ]] && pass "Depends names $lib" || fail "Depends ('$depends') lacks $lib"
done
# Every dependency is installed here in a version that satisfies it, so the
# package would install on this machine (checked without touching dpkg's
# database).
satisfied() {  # one alternative: "name" or "name (op version)"
  local name=${1%% *} op= want= have
  name=${name%%:*}
  if [[ $1 =~ \(([<>=]+)\ *([^\)]+)\) ]]; then op=${BASH_REMATCH[1]}; want=${BASH_REMATCH[2]}; fi
  have=$(dpkg-query -W -f='${Status} ${Version}\n' "$name" 2>/dev/null | awk '$3 == "installed" {print $4; exit}')
  [[ -n $have ]] || return 1
  [[ -z $op ]] || dpkg --compare-versions "$have" "$op" "$want"
}
if command -v dpkg-query >/dev/null; then
  IFS=',' read -ra deps <<<"$depends"
  for dep in "${deps[@]}"; do
    dep=$(sed 's/^ *//; s/ *$//' <<<"$dep")
    ok=0
    IFS='|' read -ra alts <<<"$dep"
    for alt in "${alts[@]}"; do
      satisfied "$(sed 's/^ *//; s/ *$//' <<<"$alt")" && { ok=1; break; }
    done
    [[ $ok -eq 1 ]] && pass "dependency satisfied here: $dep" || fail "dependency not satisfied here: $dep"
  done
fi

# 3. Contents: the binary, executable, the manual page, the JSON Schema and
# the documentation files, owned by root, with Debian's modes, and nothing else.
contents=$(dpkg-deb -c "$deb") || { echo "FAIL: dpkg-deb -c"; exit 1; }
if grep -Eq '^-rwxr-xr-x .* \./usr/bin/zorvane$' <<<"$contents"; then
  pass "contains usr/bin/zorvane, mode 755"
else
  fail "usr/bin/zorvane missing or not executable"
fi
if grep -Eq ' \./usr/share/man/man1/zorvane\.1\.gz$' <<<"$contents"; then
  pass "contains usr/share/man/man1/zorvane.1.gz"
else
  fail "compressed manual page missing"
fi
for doc in copyright changelog.gz; do
  if grep -Eq "^-rw-r--r-- .* \./usr/share/doc/zorvane/${doc//./\\.}\$" <<<"$contents"; then
    pass "contains usr/share/doc/zorvane/$doc, mode 644"
  else
    fail "usr/share/doc/zorvane/$doc missing or not mode 644"
  fi
done
expected_paths='./usr/
./usr/bin/
./usr/bin/zorvane
./usr/share/
./usr/share/doc/
./usr/share/doc/zorvane/
./usr/share/doc/zorvane/changelog.gz
./usr/share/doc/zorvane/copyright
./usr/share/man/
./usr/share/man/man1/
./usr/share/man/man1/zorvane.1.gz
./usr/share/zorvane/
./usr/share/zorvane/zorvane-report.schema.json'
paths=$(awk '{print $NF}' <<<"$contents" | sort)
missing=$(comm -13 <(echo "$paths") <(sort <<<"$expected_paths"))
unexpected=$(comm -23 <(echo "$paths") <(sort <<<"$expected_paths"))
[[ -z $unexpected ]] && pass "nothing else in the package" || fail "unexpected files: $unexpected"
[[ -z $missing ]] && pass "every expected path is in the package" || fail "missing from the package: $missing"
# Debian's modes: directories 755, the binary 755, every other file 644.
bad_modes=$(awk '{
  want = "-rw-r--r--"
  if ($NF ~ /\/$/) want = "drwxr-xr-x"
  else if ($NF == "./usr/bin/zorvane") want = "-rwxr-xr-x"
  if ($1 != want || $2 != "root/root") print $1, $2, $NF
}' <<<"$contents")
[[ -z $bad_modes ]] && pass "owned by root/root, directories 755, files 644, the binary 755" ||
  fail "wrong owner or mode: $bad_modes"

# 4. Unpack into a temporary root and run what was unpacked.
root=$tmp/root
dpkg -x "$deb" "$root" 2>/dev/null || dpkg-deb -x "$deb" "$root" || { echo "FAIL: unpacking"; exit 1; }
bin=$root/usr/bin/zorvane
if ldd "$bin" 2>&1 | grep -q 'not found'; then
  fail "libraries not found: $(ldd "$bin" | grep 'not found')"
else
  pass "every library of the binary is found"
fi
# Stripped as Debian strips: no symbol table, no debugging data, no .comment.
if command -v readelf >/dev/null; then
  sections=$(readelf -SW "$bin" | grep -Eo '\.(symtab|debug_[a-z_]+|comment)\b' | sort -u | tr '\n' ' ')
  [[ -z $sections ]] && pass "binary is stripped (no .symtab, .debug_*, .comment)" || fail "binary keeps $sections"
  # Debian's hardening: bound at load time, fortified calls, stack protector.
  dynamic=$(readelf -dW "$bin")
  imports=$(readelf --dyn-syms -W "$bin")
  if grep -Eq '\(FLAGS_1\).* NOW' <<<"$dynamic" && grep -q 'GNU_RELRO' <<<"$(readelf -lW "$bin")" &&
     grep -Eq ' __[a-z_]+_chk(@|$)' <<<"$imports" && grep -q ' __stack_chk_fail' <<<"$imports"; then
    pass "binary is hardened (relro, bind now, fortified calls, stack protector)"
  else
    fail "binary is not fully hardened (wants relro, bind now, __*_chk calls and __stack_chk_fail)"
  fi
fi
page=$(ls "$root"/usr/share/man/man1/zorvane.1* 2>/dev/null | head -n 1)
if [[ -n $page ]] && command -v man >/dev/null; then
  if MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q '^ZORVANE(1)'; then
    pass "installed manual page renders"
  else
    fail "installed manual page does not render"
  fi
fi

if cmp -s "$root/usr/share/zorvane/zorvane-report.schema.json" "$src/share/zorvane-report.schema.json"; then
  pass "installed JSON Schema is share/zorvane-report.schema.json"
else
  fail "usr/share/zorvane/zorvane-report.schema.json differs from share/zorvane-report.schema.json"
fi

board=$tmp/board
mkdir -p "$board"
"$tiny_board" "$board" || { echo "FAIL: tiny board"; exit 1; }
(cd "$board" && timeout 30 env -i PATH=/usr/bin:/bin "$bin" >"$tmp/out" 2>"$tmp/err")
rc=$?
[[ $rc -eq 0 ]] && pass "installed binary exits 0 on the tiny board" || fail "installed binary exited $rc: $(cat "$tmp/err")"
printf '\r\nzorvane - Zorvane, Ver. 1.00\r\n\r\n' >"$tmp/banner"
if cmp -s -n "$(stat -c %s "$tmp/banner")" "$tmp/banner" "$tmp/out"; then
  pass "banner"
else
  fail "banner: $(od -c "$tmp/out" | head -n 4)"
fi
if grep -q $'^  1 ALPHA.ZIP      0.3K  42  10-01-90  First tiny file\r$' "$tmp/out"; then
  pass "global report ranks ALPHA.ZIP first"
else
  fail "global report line for ALPHA.ZIP missing; output:"; cat -A "$tmp/out"
fi

# 5. The copyright file: machine-readable, and the licence is LICENSE's.
copyright=$root/usr/share/doc/zorvane/copyright
if [[ -f $copyright ]]; then
  first=$(head -n 1 "$copyright")
  [[ $first == 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ]] &&
    pass "copyright is machine-readable (Format: line first)" || fail "copyright's first line is '$first'"
  # The Files: * paragraph, with the holder and the licence of LICENSE.
  files_para=$(awk '/^Files: \*$/ {p = 1} p && /^$/ {exit} p' "$copyright")
  holder=$(sed -n 's/^Copyright (c) //p' "$src/LICENSE")
  if [[ -n $holder && $files_para == *"Copyright: $holder"* && $files_para == *$'\nLicense: Expat\n'* ]]; then
    pass "Files: * paragraph: Copyright: $holder, License: Expat"
  else
    fail "no Files: * paragraph with 'Copyright: $holder' and 'License: Expat': $files_para"
  fi
  # The licence text, continuation lines unindented and "." as a blank line.
  if diff <(awk '/^License: Expat$/ {p = 1; next} p && !/^ / {exit} p' "$copyright" | sed 's/^ //; s/^\.$//') \
          <(sed -n '/^Permission is hereby granted/,$p' "$src/LICENSE") >"$tmp/licence.diff"; then
    pass "the Expat text in copyright is the text of LICENSE"
  else
    cat "$tmp/licence.diff"
    fail "the Expat text in copyright differs from LICENSE"
  fi
fi

# 6. The changelog: gzip -9 -n, Debian's format, the package's version and
# maintainer.
changelog=$root/usr/share/doc/zorvane/changelog.gz
if [[ -f $changelog ]]; then
  # Header bytes: 31 139 8, flags, 4 bytes of time, extra flags (2 is -9), OS.
  read -ra hdr <<<"$(od -An -tu1 -N10 "$changelog")"
  if [[ ${hdr[0]} == 31 && ${hdr[1]} == 139 && ${hdr[3]} == 0 && "${hdr[*]:4:4}" == "0 0 0 0" && ${hdr[8]} == 2 ]]; then
    pass "changelog.gz: gzip -9 with no name and no time stamp"
  else
    fail "changelog.gz header is ${hdr[*]}"
  fi
  text=$(gzip -dc "$changelog" 2>/dev/null)
  head_re='^zorvane \(([^)]+)\) [a-z-]+; urgency=[a-z]+$'
  if [[ $(head -n 1 <<<"$text") =~ $head_re ]] && [[ ${BASH_REMATCH[1]} == "$(field Version)" ]]; then
    pass "changelog starts with zorvane ($(field Version))"
  else
    fail "changelog's first line is '$(head -n 1 <<<"$text")', package version $(field Version)"
  fi
  trailer=$(grep -m 1 '^ -- ' <<<"$text")
  trailer_re='^ -- (.+ <[^>]+>)  [A-Z][a-z]{2}, [0-9]{1,2} [A-Z][a-z]{2} [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2} [+-][0-9]{4}$'
  if [[ $trailer =~ $trailer_re ]] && [[ ${BASH_REMATCH[1]} == "$(field Maintainer)" ]]; then
    pass "changelog entry signed by the Maintainer, with an RFC 5322 date"
  else
    fail "changelog trailer '$trailer' (Maintainer is '$(field Maintainer)')"
  fi
fi

# 7. lintian reports no error.
if command -v lintian >/dev/null; then
  timeout 240 lintian --fail-on error --display-info "$deb" >"$tmp/lintian.out" 2>"$tmp/lintian.err"
  lintian_rc=$?
  sed 's/^/lintian: /' "$tmp/lintian.out"
  errors=$(grep '^E:' "$tmp/lintian.out")
  if [[ -n $errors ]]; then
    fail "lintian reports errors"
  elif [[ $lintian_rc -ne 0 ]]; then
    cat "$tmp/lintian.err"
    fail "lintian exited $lintian_rc"
  else
    pass "lintian reports no error"
  fi
else
  echo "SKIP: lintian is not installed (scripts/setup.sh installs it): the lintian check is not run"
fi

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "package checks passed"
