#!/usr/bin/env bash
# Builds one MSI package from drellow.wxs with wixl, the same bytes for the same inputs in any
# folder, time zone or umask: the files go in with SOURCE_DATE_EPOCH as their date, and the
# summary information that wixl makes up (package code, times) is set from the inputs.
# Used by the build (packaging/CMakeLists.txt) and, through it, by scripts/package.
# Usage: build_msi.sh OUTPUT.msi WXS SCR ACTIONS_DLL ICON ARCH VERSION PRODUCT_CODE PUBLISHER
#                     HOMEPAGE SOURCE_DATE_EPOCH CONTACT
set -euo pipefail
output=$1 wxs=$2 scr=$3 actions=$4 icon=$5 arch=$6 version=$7 product_code=$8 publisher=$9
url=${10} epoch=${11} contact=${12}
here=$(cd "$(dirname "$0")" && pwd)

# wixl finds the files named in the source beside it; the cabinet takes their dates.
stage=$output.files
rm -rf "$stage"
mkdir -p "$stage"
cp "$wxs" "$stage/drellow.wxs"
cp "$scr" "$stage/Drellow.scr"
cp "$actions" "$stage/drellow_saver_choice.dll"
cp "$icon" "$stage/drellow.ico"
chmod 644 "$stage"/*
touch -d "@$epoch" "$stage"/*

# A package code for exactly these contents: another .scr (a signed one) is another package.
digest=$({
  printf '%s\n' "$arch" "$version" "$product_code" "$publisher" "$url" "$epoch" "$contact"
  cat "$stage/drellow.wxs" "$stage/Drellow.scr" "$stage/drellow_saver_choice.dll" \
    "$stage/drellow.ico"
} | sha256sum | cut -d' ' -f1)
package_code=$(python3 -c 'import sys, uuid
print("{%s}" % str(uuid.uuid5(uuid.UUID("A8DAB302-4BE9-43C0-BDD2-30EC3E61F62E"),
                             "Drellow package " + sys.argv[1])).upper())' "$digest")

rm -f "$output"
TZ=UTC wixl -a "$arch" -D Arch="$arch" -D Version="$version" -D ProductCode="$product_code" \
  -D Publisher="$publisher" -D Homepage="$url" -D Contact="$contact" -D SaverFile=Drellow.scr \
  -D ActionsFile=drellow_saver_choice.dll -D IconFile=drellow.ico \
  -o "$output" "$stage/drellow.wxs"
# wixl leaves the file's version out. With it, a newer .scr replaces an older one in place.
msibuild "$output" -q "UPDATE \`File\` SET \`Version\` = '$version.0' WHERE \`File\` = 'DrellowScr'"
python3 "$here/msi_summary.py" "$output" "$package_code" "$epoch"
