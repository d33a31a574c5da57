#!/bin/sh
# Fails when the sha.def the build writes and the SHA_EXPORT functions of
# include/sha.h differ, so the DLL never lacks a function the header
# promises (a check of cmake/ExportList.cmake by a reading of its own).
header="$1"
def="$2"
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
grep -oE 'SHA_EXPORT [^(]*[^a-z0-9_]sha_[a-z0-9_]+\(' "$header" |
  grep -oE 'sha_[a-z0-9_]+\($' | tr -d '(' | sort >"$tmp/header"
sed -n '/^EXPORTS/,$p' "$def" | grep -oE '^[[:space:]]+sha_[a-z0-9_]+' |
  tr -d ' \t' | sort >"$tmp/def"
[ -s "$tmp/header" ] || { echo "no exports found in $header"; exit 1; }
if ! diff "$tmp/header" "$tmp/def" >"$tmp/diff"; then
  echo "sha.def does not match sha.h ('<' only in the header, '>' only in the .def):"
  cat "$tmp/diff"
  exit 1
fi
echo "sha.def lists the $(wc -l <"$tmp/def") exports of sha.h"
