#!/usr/bin/env bash
# The manual page renders without a single warning, with groff's warnings all
# on, through man at 80 columns, and through mandoc's linter where installed.
set -uo pipefail
page=${1:?usage: manpage_lint.sh PAGE}
if ! command -v groff >/dev/null; then
  echo "SKIP: groff is not installed (package groff-base)"
  exit 77
fi
failed=0
check() {
  local what=$1; shift
  local out
  out=$("$@" 2>&1 >/dev/null)
  if [[ -n $out ]]; then
    echo "FAIL: $what warns:"
    echo "$out"
    failed=1
  else
    echo "ok: $what"
  fi
}
check "groff -man -ww" env LC_ALL=C.UTF-8 groff -man -ww -z "$page"
if command -v man >/dev/null; then
  check "man --warnings" env LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat PAGER=cat man --warnings -l "$page"
fi
if command -v mandoc >/dev/null; then
  check "mandoc -T lint" mandoc -T lint -W warning "$page"
fi
exit $failed
