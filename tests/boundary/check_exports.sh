#!/bin/sh
# Fails when the shared library exports anything beyond the sha_* functions
# and the members, vtable and type information of the two exported classes.
lib="$1"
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
for need in sha_create sha_get sha_set_hoga sha_get_price _ZN10TShaEngine15CreateSHAModuleEi; do
  echo "$symbols" | grep -qx "$need" || { echo "missing export: $need"; bad=1; }
done
[ $bad -eq 0 ] && echo "exports ok: $(echo "$symbols" | wc -l) symbols"
exit $bad
