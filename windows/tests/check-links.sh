#!/usr/bin/env bash
# What a Windows DLL exports and imports, read by objdump:
#   check-links.sh OBJDUMP DLL exports   only PluginMain is exported
#   check-links.sh OBJDUMP DLL imports   no MinGW runtime DLL is imported
set -euo pipefail
objdump="$1"; dll="$2"; what="$3"
[ -f "$dll" ] || { echo "missing: $dll"; exit 1; }
dump="$("$objdump" -p "$dll")"
case "$what" in
  exports)
    # The names listed after "[Ordinal/Name Pointer] Table", up to a blank line.
    names="$(printf '%s\n' "$dump" | awk '/^\[Ordinal\/Name Pointer\] Table/ {on = 1; next}
                                          on && /^[[:space:]]*$/ {on = 0}
                                          on {print $NF}')"
    echo "exports: ${names:-(none)}"
    [ "$names" = "PluginMain" ] || { echo "expected PluginMain alone"; exit 1; }
    ;;
  imports)
    dlls="$(printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p')"
    echo "imports:" $dlls
    # The MinGW runtime DLLs are all named lib*.dll; Windows' own never are.
    bad="$(printf '%s\n' "$dlls" | grep -iE '^lib' || true)"
    [ -z "$bad" ] || { echo "needs MinGW runtime DLLs:" $bad; exit 1; }
    [ -n "$dlls" ] || { echo "no import table read"; exit 1; }
    ;;
  *) echo "unknown check '$what'"; exit 2 ;;
esac
