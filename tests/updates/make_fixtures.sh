#!/usr/bin/env bash
# Makes what the update tests need, fresh for every run, in the folder
# given: two minisign key pairs, a test certificate authority with a
# certificate for localhost (and a second authority nobody trusts), and a
# tiny real Debian package of version 2.0.1.
set -euo pipefail
out=$1
rm -rf "$out"
mkdir -p "$out"
cd "$out"

for name in release other; do
  minisign -G -W -p "$name.pub" -s "$name.key" >/dev/null
done

cat > ca.cnf <<'CNF'
[req]
distinguished_name = dn
[dn]
[ca]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
[leaf]
basicConstraints = critical,CA:FALSE
subjectAltName = DNS:localhost,IP:127.0.0.1
extendedKeyUsage = serverAuth
CNF
for ca in ca untrusted-ca; do
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
    -subj "/CN=Orvane test $ca" -keyout "$ca.key" -out "$ca.pem" -config ca.cnf -extensions ca 2>/dev/null
done
sign_leaf() {  # <authority> <name>
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj "/CN=localhost" \
    -keyout "$2.key" -out "$2.csr" -config ca.cnf 2>/dev/null
  openssl x509 -req -in "$2.csr" -CA "$1.pem" -CAkey "$1.key" -CAcreateserial -days 2 \
    -extfile ca.cnf -extensions leaf -out "$2.pem" 2>/dev/null
}
sign_leaf ca server
sign_leaf untrusted-ca stranger

mkdir -p package/DEBIAN package/usr/share/doc/orvane-fixture
cat > package/DEBIAN/control <<'CONTROL'
Package: orvane-fixture
Version: 2.0.1
Architecture: all
Maintainer: Orvane tests <tests@localhost>
Description: a package the update tests install into a private root
CONTROL
echo "installed by the update test" > package/usr/share/doc/orvane-fixture/marker
dpkg-deb --build --root-owner-group package Orvane-2.0.1-linux-amd64.deb >/dev/null
rm -rf package
