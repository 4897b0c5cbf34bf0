#!/usr/bin/env bash
# Checks that a .scr imports only libraries Windows always takes from its system directory (its
# known DLLs), so that none planted beside the .scr or in the current folder is loaded before the
# program's first code restricts the search. Every other library is loaded later: the common
# controls on first use, by name (the manifest picks version 6), the rest through SystemLibrary.
# Usage: imports_test.sh OBJDUMP PROGRAM.scr
set -euo pipefail
objdump=$1 program=$2

# The known DLLs that every Windows from 7 to 11 lists (HKLM\SYSTEM\CurrentControlSet\Control\
# Session Manager\KnownDLLs); some are known only on some versions (shcore, combase, usp10, ...).
known=(advapi32 clbcatq comdlg32 difxapi gdi32 imagehlp imm32 kernel32 msctf msvcrt normaliz nsi
  ole32 oleaut32 psapi rpcrt4 sechost setupapi shell32 shlwapi user32 wldap32 ws2_32)

mapfile -t imports < <("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
if [ ${#imports[@]} -eq 0 ]; then
  echo "FAIL: no import table read from $program"
  exit 1
fi
failed=0
for name in "${imports[@]}"; do
  base=$(tr '[:upper:]' '[:lower:]' <<<"${name%.*}")
  if [[ " ${known[*]} " != *" $base "* ]]; then
    echo "FAIL: $program imports $name, which Windows may load from beside it"
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "imports: ${imports[*]}"
exit "$failed"
