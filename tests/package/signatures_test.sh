#!/usr/bin/env bash
# Checks the signatures of a release folder against a certificate authority:
# - every .scr and .msi in FOLDER verifies (Authenticode, osslsigncode verify -CAfile);
# - the Drellow.scr inside each MSI verifies, and is the .scr of that architecture beside it;
# - one flipped byte in a .scr's code, or in an MSI's cabinet, makes verification fail;
# - with UNSIGNED_FOLDER: each signed .scr with its signature removed is, byte for byte, the
#   .scr of the same name there (signing added a signature and nothing else).
# Usage: signatures_test.sh CA.pem FOLDER [UNSIGNED_FOLDER]
set -euo pipefail
ca=$(realpath "$1") folder=$(realpath "$2") unsigned=${3:+$(realpath "$3")}
failed=0
fail() { echo "FAIL: $*"; failed=1; }
verifies() { osslsigncode verify -CAfile "$ca" -in "$1" >"$work/verify.log" 2>&1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# flip FILE OFFSET: a copy of FILE with the byte at OFFSET inverted, in $work/flipped.
flip() {
  cp "$1" "$work/flipped"
  printf "$(printf '\\%03o' $((~$(od -An -tu1 -j "$2" -N 1 "$1") & 255)))" |
    dd of="$work/flipped" bs=1 seek="$2" conv=notrunc status=none
}

shopt -s nullglob
files=("$folder"/*.scr "$folder"/*.msi)
[ ${#files[@]} -gt 0 ] || fail "no .scr or .msi in $folder"
for file in "${files[@]}"; do
  verifies "$file" || { fail "$file does not verify:"; cat "$work/verify.log"; }
done

for scr in "$folder"/*.scr; do
  # Well inside the code section.
  flip "$scr" 8192
  verifies "$work/flipped" && fail "$scr verifies with a flipped byte"
  if [ -n "$unsigned" ]; then
    rm -f "$work/removed"
    osslsigncode remove-signature -in "$scr" -out "$work/removed" >/dev/null
    cmp -s "$work/removed" "$unsigned/$(basename "$scr")" ||
      fail "$scr without its signature is not the unsigned $unsigned/$(basename "$scr")"
  fi
done

for msi in "$folder"/*.msi; do
  rm -rf "$work/extracted"
  mkdir "$work/extracted"
  (cd "$work/extracted" && msiextract "$msi" >/dev/null)
  inner=$(find "$work/extracted" -name Drellow.scr | head -n 1)
  if [ -z "$inner" ]; then
    fail "no Drellow.scr in $msi"
  else
    verifies "$inner" || { fail "the Drellow.scr in $msi does not verify:"; cat "$work/verify.log"; }
    beside=${msi%.msi}.scr
    [ ! -f "$beside" ] || cmp -s "$inner" "$beside" || fail "the Drellow.scr in $msi is not $beside"
  fi
  # The cabinet's header names the files it holds: a flipped byte there changes the package.
  cabinet=$(grep -obUaP 'MSCF\x00\x00\x00\x00' "$msi" | head -n 1 | cut -d: -f1)
  if [ -z "$cabinet" ]; then
    fail "no cabinet found in $msi"
  else
    flip "$msi" $((cabinet + 60))
    verifies "$work/flipped" && fail "$msi verifies with a flipped byte in its cabinet"
  fi
done

[ "$failed" -eq 0 ] && echo "$folder: ${#files[@]} files verify against $ca; tampered copies do not"
exit "$failed"
