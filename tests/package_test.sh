#!/usr/bin/env bash
# Installs a finished build tree into a temporary prefix, builds the Debian
# package from it in a temporary directory, checks the package's control
# data and contents, unpacks it into a temporary root and runs the unpacked
# binary on a tiny board.
#   package_test.sh BUILD_DIR TINY_BOARD_TOOL
set -uo pipefail
build=${1:?usage: package_test.sh BUILD_DIR TINY_BOARD_TOOL}
tiny_board=${2:?usage: package_test.sh BUILD_DIR TINY_BOARD_TOOL}
build=$(realpath "$build")
tiny_board=$(realpath "$tiny_board")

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

# 1. Build the package.
if ! timeout 240 cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1; then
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

# 3. Contents: the binary, executable, and the manual page.
contents=$(dpkg-deb -c "$deb") || { echo "FAIL: dpkg-deb -c"; exit 1; }
if grep -Eq '^-rwxr-xr-x .* \./usr/bin/zorvane$' <<<"$contents"; then
  pass "contains usr/bin/zorvane, mode 755"
else
  fail "usr/bin/zorvane missing or not executable"
fi
if grep -Eq ' \./usr/share/man/man1/zorvane\.1(\.gz)?$' <<<"$contents"; then
  pass "contains usr/share/man/man1/zorvane.1"
else
  fail "manual page missing"
fi
unexpected=$(awk '{print $NF}' <<<"$contents" | grep -Ev '^\./(usr/|usr/bin/|usr/bin/zorvane|usr/share/|usr/share/man/|usr/share/man/man1/|usr/share/man/man1/zorvane\.1(\.gz)?|usr/share/doc/.*)$' || true)
[[ -z $unexpected ]] && pass "nothing else in the package" || fail "unexpected files: $unexpected"

# 4. Unpack into a temporary root and run what was unpacked.
root=$tmp/root
dpkg -x "$deb" "$root" 2>/dev/null || dpkg-deb -x "$deb" "$root" || { echo "FAIL: unpacking"; exit 1; }
bin=$root/usr/bin/zorvane
if ldd "$bin" 2>&1 | grep -q 'not found'; then
  fail "libraries not found: $(ldd "$bin" | grep 'not found')"
else
  pass "every library of the binary is found"
fi
page=$(ls "$root"/usr/share/man/man1/zorvane.1* 2>/dev/null | head -n 1)
if [[ -n $page ]] && command -v man >/dev/null; then
  if MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q '^ZORVANE(1)'; then
    pass "installed manual page renders"
  else
    fail "installed manual page does not render"
  fi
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

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "package checks passed"
