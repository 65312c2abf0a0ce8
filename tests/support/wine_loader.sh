# Wine's loader for the Windows build's tests, sourced by them (bash).
# find_wine_loader sets `loader`: ZORVANE_WINE_LOADER when set, else
# Debian's /usr/lib/wine/wine64, else wine64 or wine on PATH; without one it
# calls the caller's skip.
find_wine_loader() {
  loader=${ZORVANE_WINE_LOADER:-}
  [[ -n $loader ]] && return 0
  if [[ -x /usr/lib/wine/wine64 ]]; then loader=/usr/lib/wine/wine64
  elif command -v wine64 >/dev/null; then loader=$(command -v wine64)
  elif command -v wine >/dev/null; then loader=$(command -v wine)
  else skip "Wine is missing: scripts/setup.sh installs wine64 (as root)"
  fi
}
