#!/bin/sh
# Compares the dynamic symbols a shared library defines with its checked-in list.
# Usage: check_exports.sh LIBRARY EXPECTED_LIST
set -eu
lib=$1
expected=$2
actual=$(nm -D --defined-only "$lib" | awk 'NF >= 3 { print $3 }' \
  | grep -v -E '^(_init|_fini|_edata|_end|__bss_start|__odr_asan.*|___?asan.*|__sanitizer.*|__ubsan.*|__tsan.*)$' \
  | sed 's/@.*//' | LC_ALL=C sort -u)
wanted=$(grep -v -E '^\s*(#|$)' "$expected" | LC_ALL=C sort -u)
if [ "$actual" != "$wanted" ]; then
  echo "exports of $lib differ from $expected:"
  printf '%s\n' "$wanted" > /tmp/exports.wanted.$$
  printf '%s\n' "$actual" > /tmp/exports.actual.$$
  diff -u /tmp/exports.wanted.$$ /tmp/exports.actual.$$ || true
  rm -f /tmp/exports.wanted.$$ /tmp/exports.actual.$$
  exit 1
fi
echo "exports of $(basename "$lib") match $(basename "$expected")"
