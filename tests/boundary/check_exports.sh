#!/bin/sh
# Fails when the shared library exports anything beyond the sha_* functions
# and the members, vtable and type information of the two exported classes.
# Usage: check_exports.sh LIBRARY EXPORT_LIST
lib="$1"
list="$2"
[ -s "$list" ] || { echo "no export list $list"; exit 1; }
command -v nm >/dev/null || { echo "nm not found (install binutils)"; exit 1; }
symbols=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TtWwDdBbRrVv]$/ {print $3}')
[ -n "$symbols" ] || { echo "no exported symbols in $lib"; exit 1; }
bad=0
for s in $symbols; do
  case "$s" in
    sha_*) ;;
    _ZN10TShaEngine*|_ZNK10TShaEngine*) ;;
    _ZN16TStockHogaModule*|_ZNK16TStockHogaModule*) ;;
    _ZTV16TStockHogaModule|_ZTI16TStockHogaModule|_ZTS16TStockHogaModule) ;;
    *) echo "unexpected export: $s"; bad=1 ;;
  esac
done
# Every export the header declares (the list the build writes from it), and
# a member of the engine.
for need in $(cat "$list") _ZN10TShaEngine15CreateSHAModuleEi; do
  echo "$symbols" | grep -qx "$need" || { echo "missing export: $need"; bad=1; }
done
[ $bad -eq 0 ] && echo "exports ok: $(echo "$symbols" | wc -l) symbols"
exit $bad
