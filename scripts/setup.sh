#!/usr/bin/env bash
# Installs from Debian's packages what the test suite needs and this machine
# lacks: the build tools (g++, cmake, GoogleTest, nlohmann/json), clang 14
# with its fuzzer and sanitizer runtimes (fuzz/run.sh), python3-jsonschema
# (tests/json_report_test.py), cups and cups-client
# (tests/cups_printer_test.sh), lintian (tests/package_test.sh), man-db
# and groff-base (tests/manpage_lint.sh, tests/package_test.sh), dosbox
# (tests/dosbox_test.sh), tmux (tests/ansi_terminal_test.sh),
# chromium-headless-shell (tests/html_browser_test.py), and for the
# Windows build MinGW-w64
# (g++-mingw-w64-x86-64-posix), wine64 (its tests, tests/wine_e2e.sh) and
# groff (the manual page as HTML in the Windows zip).
#   scripts/setup.sh            install what is missing (as root, with apt-get)
#   scripts/setup.sh --check    only say what is missing
# Without root or apt-get, or with --check, it names what is missing and the
# tests that will be skipped for it, and exits 0. With everything installed
# it only looks (well under a second), so scripts/test.sh runs it first.
set -euo pipefail
check_only=0
case "${1:-}" in
  "") ;;
  --check) check_only=1 ;;
  *) echo "usage: scripts/setup.sh [--check]" >&2; exit 2 ;;
esac

# Debian package -> what goes without it.
declare -A needed_by=(
  [g++]="nothing builds, so no test runs"
  [cmake]="nothing builds, so no test runs"
  [libgtest-dev]="the test suite does not build"
  [nlohmann-json3-dev]="nothing builds (--json= writes with it), so no test runs"
  [python3-jsonschema]="tests/json_report_test.py is skipped"
  [clang-14]="fuzz/run.sh skips the fuzz harnesses"
  [libclang-rt-14-dev]="fuzz/run.sh skips the fuzz harnesses"
  [cups]="tests/cups_printer_test.sh is skipped"
  [cups-client]="tests/cups_printer_test.sh is skipped"
  [lintian]="tests/package_test.sh skips its lintian check"
  [man-db]="tests/manpage_lint.sh and tests/package_test.sh skip their man checks"
  [groff-base]="tests/manpage_lint.sh is skipped"
  [dosbox]="tests/dosbox_test.sh is skipped"
  [tmux]="tests/ansi_terminal_test.sh is skipped"
  [chromium-headless-shell]="tests/html_browser_test.py is skipped"
  [g++-mingw-w64-x86-64-posix]="the Windows build (cmake --preset windows) cannot be made"
  [wine64]="zorvane.exe and its tests cannot be run here"
  [groff]="the Windows build (its zip renders the manual page as HTML) is skipped"
)
order=(g++ cmake libgtest-dev clang-14 libclang-rt-14-dev cups cups-client lintian man-db groff-base dosbox tmux
  chromium-headless-shell g++-mingw-w64-x86-64-posix wine64 groff nlohmann-json3-dev python3-jsonschema)

# What is there: programs by command -v, libraries by one dpkg-query.
missing_now() {
  local -a miss=()
  command -v g++ >/dev/null || miss+=(g++)
  command -v cmake >/dev/null || miss+=(cmake)
  command -v clang++-14 >/dev/null || miss+=(clang-14)
  [[ -x /usr/sbin/cupsd ]] || miss+=(cups)
  { command -v lp && command -v lpadmin && command -v lpstat; } >/dev/null || miss+=(cups-client)
  command -v lintian >/dev/null || miss+=(lintian)
  command -v man >/dev/null || miss+=(man-db)
  command -v groff >/dev/null || miss+=(groff-base)
  command -v dosbox >/dev/null || miss+=(dosbox)
  command -v tmux >/dev/null || miss+=(tmux)
  command -v chromium-headless-shell >/dev/null || miss+=(chromium-headless-shell)
  command -v x86_64-w64-mingw32-g++-posix >/dev/null || miss+=(g++-mingw-w64-x86-64-posix)
  [[ -x /usr/lib/wine/wine64 ]] || command -v wine64 >/dev/null || miss+=(wine64)
  local installed
  installed=$(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' libgtest-dev libclang-rt-14-dev groff nlohmann-json3-dev \
    python3-jsonschema 2>/dev/null || true)
  for lib in libgtest-dev libclang-rt-14-dev groff nlohmann-json3-dev python3-jsonschema; do
    grep -Eq "^$lib ii" <<<"$installed" || miss+=("$lib")
  done
  local p m
  for p in "${order[@]}"; do
    for m in "${miss[@]}"; do [[ $m == "$p" ]] && echo "$p"; done
  done
  return 0
}

report() {  # PACKAGE...: what is missing, and what will be skipped for it
  local p
  for p in "$@"; do
    echo "setup: missing $p: ${needed_by[$p]}"
  done
}

mapfile -t missing < <(missing_now)
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $check_only -eq 1 ]]; then
  report "${missing[@]}"
  exit 0
fi
if [[ $(id -u) -ne 0 ]] || ! command -v apt-get >/dev/null; then
  report "${missing[@]}"
  echo "setup: not installing them: $( [[ $(id -u) -ne 0 ]] && echo "not root" || echo "no apt-get")"
  exit 0
fi

echo "setup: installing ${missing[*]}"
log=$(mktemp /tmp/zorvane-setup.XXXXXX)
policy=/usr/sbin/policy-rc.d
made_policy=0
cleanup() {
  [[ $made_policy -eq 1 ]] && rm -f "$policy"
  rm -f "$log"
}
trap cleanup EXIT
# Keep the package scripts from starting services (the system's own cupsd):
# the cups test starts a private one.
if [[ ! -e $policy ]]; then
  printf '#!/bin/sh\nexit 101\n' >"$policy" && chmod 755 "$policy" && made_policy=1
fi
export DEBIAN_FRONTEND=noninteractive
apt_opts=(-o DPkg::Lock::Timeout=240 -o Acquire::Retries=3)
timeout 240 apt-get "${apt_opts[@]}" update -q >"$log" 2>&1 || true
apt_rc=0
timeout 780 apt-get "${apt_opts[@]}" install -y -q --no-install-recommends "${missing[@]}" >>"$log" 2>&1 ||
  apt_rc=$?

mapfile -t still < <(missing_now)
if [[ $apt_rc -ne 0 || ${#still[@]} -ne 0 ]]; then
  tail -n 30 "$log"
  report "${still[@]}"
  echo "setup: installing failed (apt-get exit $apt_rc)"
  exit 1
fi
echo "setup: installed ${missing[*]}"
