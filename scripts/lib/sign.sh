# Authenticode signing with osslsigncode, shared by scripts/package and the signing test.
# Sourced, not run. The password stays in its file: openssl and osslsigncode read it from there
# (-passin file:, -readpass), so it is on no command line, in no log and in no environment.

drellow_sign_fail() {
  printf 'signing: %s\n' "$*" >&2
  return 1
}

# drellow_sign_check PKCS12 PASSWORD_FILE: succeeds when the certificate file opens with that
# password and its certificate is valid now and made for code signing; else says why and fails.
drellow_sign_check() {
  local pkcs12=$1 password=$2 certificate now start
  [ -f "$pkcs12" ] && [ -r "$pkcs12" ] ||
    { drellow_sign_fail "cannot read the certificate file '$pkcs12'"; return 1; }
  [ -f "$password" ] && [ -r "$password" ] ||
    { drellow_sign_fail "cannot read the password file '$password'"; return 1; }
  # Older certificate files use ciphers that OpenSSL 3 keeps in its legacy provider.
  certificate=$(openssl pkcs12 -in "$pkcs12" -passin "file:$password" -nokeys -clcerts \
    2>/dev/null || openssl pkcs12 -legacy -in "$pkcs12" -passin "file:$password" -nokeys \
    -clcerts 2>/dev/null) || certificate=
  grep -q 'BEGIN CERTIFICATE' <<<"$certificate" ||
    { drellow_sign_fail "'$pkcs12' does not open with the password in '$password'" \
      "(wrong password, or not a PKCS#12 file with a certificate)"; return 1; }
  openssl x509 -noout -checkend 0 <<<"$certificate" >/dev/null ||
    { drellow_sign_fail "the certificate in '$pkcs12' has expired" \
      "($(openssl x509 -noout -enddate <<<"$certificate"))"; return 1; }
  now=$(date +%s)
  start=$(date -d "$(openssl x509 -noout -startdate <<<"$certificate" | cut -d= -f2)" +%s)
  [ "$start" -le "$now" ] ||
    { drellow_sign_fail "the certificate in '$pkcs12' is not valid yet" \
      "($(openssl x509 -noout -startdate <<<"$certificate"))"; return 1; }
  openssl x509 -noout -ext extendedKeyUsage <<<"$certificate" 2>/dev/null |
    grep -q 'Code Signing' ||
    { drellow_sign_fail "the certificate in '$pkcs12' is not for code signing" \
      "(its extended key usage lacks Code Signing)"; return 1; }
}

# drellow_sign_file PKCS12 PASSWORD_FILE TIMESTAMP_URL INFO_URL INPUT OUTPUT: OUTPUT is INPUT (a
# PE file or an MSI package) with an Authenticode SHA-256 signature, timestamped (RFC 3161) when
# TIMESTAMP_URL is not empty.
drellow_sign_file() {
  local pkcs12=$1 password=$2 timestamp=$3 info=$4 input=$5 output=$6 out
  local args=(sign -pkcs12 "$pkcs12" -readpass "$password" -h sha256 -n Drellow -i "$info")
  [ -z "$timestamp" ] || args+=(-ts "$timestamp")
  rm -f "$output"
  if ! out=$(osslsigncode "${args[@]}" -in "$input" -out "$output" 2>&1); then
    rm -f "$output"
    drellow_sign_fail "osslsigncode could not sign '$input': $out"
    return 1
  fi
}
