#!/usr/bin/env bash
# Signs the built .scr and its MSI package as scripts/package does, with a throwaway certificate
# authority made here, and checks:
# - a wrong password, an unreadable certificate or password file, an expired certificate and one
#   not for code signing are refused, each with its reason;
# - the password reaches neither a command line nor the environment of the programs started;
# - every signed file verifies, the .scr inside the package is the signed one, tampered copies
#   fail, and the signed .scr without its signature is the built one (signatures_test.sh).
# Leaves the signed .scr and package in OUT/release for the package's end-to-end test.
# Usage: signing_test.sh OUT SCR ACTIONS_DLL ICON ARCH VERSION PRODUCT_CODE PUBLISHER URL EPOCH
#                        CONTACT
set -euo pipefail
out=$1 scr=$2 actions=$3 icon=$4 arch=$5 version=$6 product_code=$7 publisher=$8 url=$9
epoch=${10} contact=${11}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$root/scripts/lib/sign.sh"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

rm -rf "$out"
ca=$out/ca work=$out/work release=$out/release
mkdir -p "$work/unsigned" "$release"
bash "$here/make_test_ca.sh" "$ca"
echo "not the password" >"$work/wrong.txt"

# name | certificate file | password file | what the refusal says
cases=(
  "wrong password|$ca/signer.p12|$work/wrong.txt|does not open with the password"
  "missing certificate file|$ca/missing.p12|$ca/password.txt|cannot read the certificate file"
  "missing password file|$ca/signer.p12|$ca/missing.txt|cannot read the password file"
  "not a certificate file|$ca/ca.cnf|$ca/password.txt|does not open with the password"
  "expired certificate|$ca/expired.p12|$ca/password.txt|has expired"
  "certificate not for code signing|$ca/server.p12|$ca/password.txt|not for code signing"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name pkcs12 password expected <<<"$entry"
  if message=$(drellow_sign_check "$pkcs12" "$password" 2>&1); then
    fail "$name: accepted"
  elif ! grep -qF "$expected" <<<"$message"; then
    fail "$name: refused with '$message', not '$expected'"
  fi
done
# osslsigncode itself refuses a wrong password, and leaves no output behind.
drellow_sign_file "$ca/signer.p12" "$work/wrong.txt" "" "$url" "$scr" "$work/wrong.scr" \
  2>/dev/null && fail "signed with a wrong password"
[ ! -e "$work/wrong.scr" ] || fail "a failed signing left its output behind"

# The tools run through stand-ins that record their arguments and environment.
mkdir -p "$work/spy"
for tool in openssl osslsigncode; do
  printf '#!/bin/sh\n{ printf "%%s\\n" "$@"; env; } >>"%s"\nexec "%s" "$@"\n' \
    "$work/spy.log" "$(command -v "$tool")" >"$work/spy/$tool"
  chmod +x "$work/spy/$tool"
done
cp "$scr" "$work/unsigned/Drellow-$version-$arch.scr"
PATH=$work/spy:$PATH drellow_sign_check "$ca/signer.p12" "$ca/password.txt" ||
  fail "the code-signing certificate was refused"
PATH=$work/spy:$PATH drellow_sign_file "$ca/signer.p12" "$ca/password.txt" "" "$url" "$scr" \
  "$release/Drellow-$version-$arch.scr" || fail "the .scr was not signed"
bash "$root/packaging/build_msi.sh" "$work/unsigned.msi" "$root/packaging/drellow.wxs" \
  "$release/Drellow-$version-$arch.scr" "$actions" "$icon" "$arch" "$version" "$product_code" \
  "$publisher" "$url" "$epoch" "$contact"
PATH=$work/spy:$PATH drellow_sign_file "$ca/signer.p12" "$ca/password.txt" "" "$url" \
  "$work/unsigned.msi" "$release/Drellow-$version-$arch.msi" || fail "the package was not signed"
grep -q osslsigncode "$work/spy.log" || fail "the stand-ins did not run"
if grep -qF "$(head -n 1 "$ca/password.txt")" "$work/spy.log"; then
  fail "the password was on a command line or in an environment"
fi

bash "$here/signatures_test.sh" "$ca/ca.pem" "$release" "$work/unsigned" || failed=1
[ "$failed" -eq 0 ] && echo "signing: refusals, password and signatures as expected"
exit "$failed"
