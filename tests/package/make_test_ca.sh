#!/usr/bin/env bash
# Makes a throwaway certificate authority and certificates it issued, for the signing tests only:
# every key is made at test time in DIR and dies with it.
#   DIR/ca.pem         the authority's certificate (what verification trusts)
#   DIR/password.txt   the password of every .p12 below
#   DIR/signer.p12     a code-signing certificate, valid now
#   DIR/expired.p12    a code-signing certificate that expired in 2021
#   DIR/server.p12     a certificate valid now but for servers, not for code signing
# Usage: make_test_ca.sh DIR
set -euo pipefail
dir=$1
mkdir -p "$dir"
cd "$dir"
printf 'not-the-real-one %s\n' "$RANDOM$RANDOM" >password.txt
: >index.txt
echo 01 >serial
cat >ca.cnf <<CONF
[ ca ]
default_ca = test_ca
[ test_ca ]
dir = .
database = ./index.txt
new_certs_dir = .
serial = ./serial
default_md = sha256
policy = any_name
unique_subject = no
[ any_name ]
commonName = supplied
[ code_signing ]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
[ server ]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
CONF

openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 30 \
  -subj "/CN=Drellow Throwaway Test CA" -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null

# issue NAME EXTENSIONS [openssl ca dates...]
issue() {
  local name=$1 extensions=$2
  shift 2
  openssl req -new -newkey rsa:2048 -nodes -keyout "$name.key" -out "$name.csr" \
    -subj "/CN=Drellow Test $name" 2>/dev/null
  openssl ca -batch -config ca.cnf -cert ca.pem -keyfile ca.key -in "$name.csr" \
    -out "$name.pem" -extensions "$extensions" -notext "$@" 2>/dev/null
  openssl pkcs12 -export -in "$name.pem" -inkey "$name.key" -certfile ca.pem \
    -passout file:password.txt -out "$name.p12"
}
issue signer code_signing -days 30
issue expired code_signing -startdate 20200101000000Z -enddate 20210101000000Z
issue server server -days 30
