#!/bin/sh
# The Windows counterpart of check_exports.sh, run on the build machine with
# the cross toolchain's objdump: sha.dll exports every sha_* function the
# library defines under its undecorated name, nothing else but the members,
# vtable and type information of the two exported classes, and imports only
# DLLs that every Windows has.
dll="$1"
objdump="$2"
nm="$3"
static_lib="$4"
dump=$("$objdump" -p "$dll") || { echo "cannot read $dll"; exit 1; }
exports=$(echo "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
  sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p')
[ -n "$exports" ] || { echo "no exports in $dll"; exit 1; }
bad=0
for s in $exports; do
  case "$s" in
    *@*) echo "decorated export: $s"; bad=1 ;;
    sha_*) ;;
    _ZN10TShaEngine*|_ZNK10TShaEngine*) ;;
    _ZN16TStockHogaModule*|_ZNK16TStockHogaModule*) ;;
    _ZTV16TStockHogaModule|_ZTI16TStockHogaModule|_ZTS16TStockHogaModule) ;;
    *) echo "unexpected export: $s"; bad=1 ;;
  esac
done
# i686 objects spell C functions with a leading underscore.
defined=$("$nm" --defined-only -g "$static_lib" |
  awk '$2 == "T" {print $3}' | sed -n 's/^_\{0,1\}\(sha_[a-z0-9_]*\)$/\1/p' |
  sort -u)
for need in $defined _ZN10TShaEngine15CreateSHAModuleEi; do
  echo "$exports" | grep -qx "$need" || { echo "missing export: $need"; bad=1; }
done
imports=$(echo "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p')
for d in $imports; do
  case "$(echo "$d" | tr '[:upper:]' '[:lower:]')" in
    kernel32.dll|msvcrt.dll|user32.dll|advapi32.dll|ws2_32.dll) ;;
    *) echo "needs a DLL that Windows does not ship: $d"; bad=1 ;;
  esac
done
[ $bad -eq 0 ] &&
  echo "exports ok: $(echo "$exports" | wc -l) symbols; imports: $(echo $imports)"
exit $bad
