#!/usr/bin/env bash
# Checks an MSI package's tables with msiinfo, without installing it: the .scr goes into the system
# folder of the package's architecture, is a program for that architecture with its version in
# the File table (else Windows would keep an older .scr on upgrade), and so is the custom action's
# DLL; the package installs per machine, says which platform it is for, and explains a
# refused downgrade.
# Usage: msi_tables_test.sh PACKAGE.msi x64|x86 VERSION
set -euo pipefail
msi=$(realpath "$1") arch=$2 version=$3
command -v msiinfo >/dev/null && command -v msiextract >/dev/null ||
  { echo "msiinfo and msiextract are missing (apt-get install msitools)"; exit 1; }
failed=0
fail() { echo "FAIL: $*"; failed=1; }

case $arch in
  x64) folder=System64Folder platform=x64 machine=8664 wide=1 ;;
  x86) folder=SystemFolder platform=Intel machine=014c wide=0 ;;
  *) echo "unknown architecture $arch"; exit 1 ;;
esac

# Rows of a table, tab-separated, without the three header lines.
rows() { msiinfo export "$msi" "$1" | tail -n +4 | tr -d '\r'; }

# A PE file's machine field, as four hex digits.
pe_machine() {
  local offset
  offset=$(od -An -tu4 -j 60 -N 4 "$1" | tr -d ' ')
  od -An -tx2 -j $((offset + 4)) -N 2 "$1" | tr -d ' '
}

template=$(msiinfo suminfo "$msi" | sed -n 's/^Template: //p')
[ "$template" = "$platform;1033" ] || fail "platform is '$template', not '$platform;1033'"

scr_row=$(rows File | awk -F'\t' '$3 == "Drellow.scr" || $3 ~ /\|Drellow\.scr$/')
[ "$(printf '%s\n' "$scr_row" | grep -c .)" -eq 1 ] ||
  fail "no single Drellow.scr in the File table"
component=$(printf '%s\n' "$scr_row" | cut -f2)
component_row=$(rows Component | awk -F'\t' -v c="$component" '$1 == c')
directory=$(printf '%s\n' "$component_row" | cut -f3)
attributes=$(printf '%s\n' "$component_row" | cut -f4)
[ "$directory" = "$folder" ] || fail "Drellow.scr goes to '$directory', not $folder"
[ $(((attributes >> 8) & 1)) -eq $wide ] ||
  fail "component attributes $attributes: 64-bit flag is not $wide"
file_version=$(printf '%s\n' "$scr_row" | cut -f5)
[ "$file_version" = "$version.0" ] || fail "File table gives Drellow.scr version '$file_version'"

rows Property | grep -qx $'ALLUSERS\t1' || fail "not a per-machine package (ALLUSERS is not 1)"
# A refused downgrade says why, also where no log is kept.
rows LaunchCondition | grep -q $'WIX_DOWNGRADE_DETECTED\t.*newer version' ||
  fail "no message for a refused downgrade"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && msiextract "$msi" >/dev/null)
scr=$(find "$work" -name Drellow.scr | head -n 1)
if [ -z "$scr" ]; then
  fail "Drellow.scr is not in the package's cabinet"
else
  [ "$(pe_machine "$scr")" = "$machine" ] ||
    fail "Drellow.scr is built for machine $(pe_machine "$scr")"
fi
for stream in $(msiinfo streams "$msi" | grep '^Binary\.'); do
  msiinfo extract "$msi" "$stream" >"$work/$stream"
  [ "$(pe_machine "$work/$stream")" = "$machine" ] ||
    fail "custom action $stream is built for machine $(pe_machine "$work/$stream")"
done

[ "$failed" -eq 0 ] && echo "$msi: tables as expected for $arch"
exit "$failed"
