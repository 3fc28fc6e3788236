#!/usr/bin/env bash
# Makes the test PKI of the plug-in tests in a private folder and signs the
# built test plug-ins with each signer:
#   make_test_pki.sh FOLDER PLUGIN.so...
# ca: the signing CA the tests trust; other-ca: a CA with the same names that
# nobody trusts; signer (trusted CA, the library's default signer serial),
# other-ca-signer (issued by other-ca), serial-signer (trusted CA, another
# serial). Every key is made here, once per build folder: nothing secret is
# kept in the tree. FOLDER/<plugin>.<signer>.sigbin is each raw signature.
set -euo pipefail
out=$1
shift
mkdir -p "$out"
chmod 700 "$out"
cd "$out"
default_serial=0x3c8e217a5d904bc216f307a8e9526d1b84c03fa5
other_serial=0x4d1b6e0a3f9c2278b51e0c93a6f4d2e87b1c5a09

ca() {  # name subject
  openssl ecparam -name prime256v1 -genkey -noout -out "$1.key"
  openssl req -x509 -new -key "$1.key" -subj "$2" -days 3650 -sha256 \
    -addext basicConstraints=critical,CA:TRUE -out "$1.pem"
}
signer() {  # name ca serial
  openssl ecparam -name prime256v1 -genkey -noout -out "$1.key"
  openssl req -new -key "$1.key" -subj "/O=ZOK Test Vendor/OU=Remote Devices/CN=ZOK Test Plugin Signer" -out "$1.csr"
  printf 'basicConstraints=CA:FALSE\n' > "$1.ext"
  openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -set_serial "$3" -days 3650 -sha256 \
    -extfile "$1.ext" -out "$1.pem" 2>/dev/null
  openssl x509 -in "$1.pem" -outform DER -out "$1.der"
  openssl x509 -in "$1.pem" -pubkey -noout -out "$1.pub"
}

if [[ ! -s serial-signer.pub ]]; then
  ca ca "/C=US/O=ZOK Test Vendor/CN=ZOK Test Signing CA"
  ca other-ca "/C=US/O=ZOK Test Vendor/CN=ZOK Test Signing CA"
  signer signer ca "$default_serial"
  signer other-ca-signer other-ca "$default_serial"
  signer serial-signer ca "$other_serial"
fi
for plugin in "$@"; do
  name=$(basename "$plugin" .so)
  for who in signer other-ca-signer serial-signer; do
    openssl dgst -sha256 -sign "$who.key" -out "$name.$who.sigbin" "$plugin"
  done
done
touch stamp
