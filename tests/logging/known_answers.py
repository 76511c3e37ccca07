#!/usr/bin/python3
"""Known answers for the private log's cryptography, computed without any of
Orvane's code: Argon2id through PyNaCl and the reference argon2 command,
XChaCha20-Poly1305 through PyNaCl (Debian's python3-nacl, argon2).

  known_answers.py write FILE     regenerate the committed fixture
  known_answers.py check PROBE    open what Orvane's own code writes
"""
import base64
import json
import subprocess
import sys
import xml.dom.minidom

import nacl.bindings as aead
import nacl.pwhash as pwhash

PASSPHRASE = "correct horse battery staple"
VAULT_LABEL = b"orvane-records\0format=1\0payload=v1\0argon2id,v=19,m=65536,t=3,p=1\0"
EMPTY_V3 = b'{"dailyLogs":[],"dailySessions":[],"entries":[],"fastingSessions":[],"schemaVersion":3}'
EMPTY_V2 = b'{"dailySessions":[],"entries":[],"fastingSessions":[],"schemaVersion":2}'


def kdf(secret: bytes, salt: bytes) -> bytes:
    return pwhash.argon2id.kdf(32, secret, salt, opslimit=3, memlimit=64 << 20)


def reference_kdf(secret: bytes, ascii_salt: str) -> bytes:
    out = subprocess.run(["argon2", ascii_salt, "-id", "-t", "3", "-k", "65536", "-p", "1", "-l", "32", "-r"],
                         input=secret, capture_output=True, check=True)
    return bytes.fromhex(out.stdout.decode().strip())


def archive(doc: bytes, schema: int, secret: bytes, salt: bytes, nonce: bytes) -> str:
    head = b"ORVNLOG\0" + bytes([1, schema, 1]) + salt + nonce
    sealed = aead.crypto_aead_xchacha20poly1305_ietf_encrypt(doc, head, nonce, kdf(secret, salt))
    return base64.b64encode(head + sealed).decode()


def open_archive(text: str, secret: bytes) -> bytes:
    a = base64.b64decode(text, validate=True)
    return aead.crypto_aead_xchacha20poly1305_ietf_decrypt(a[51:], a[:51], a[27:51], kdf(secret, a[11:27]))


def vault_ad(revision: str, salt: bytes) -> bytes:
    return VAULT_LABEL + revision.encode() + salt


def write(path: str) -> None:
    salt = bytes(range(16))
    secret = PASSPHRASE.encode()
    keys = [
        {"passphrase": PASSPHRASE, "salt": salt.hex(), "key": kdf(secret, salt).hex()},
        {"passphrase": PASSPHRASE, "salt": b"0123456789abcdef".hex(),
         "key": reference_kdf(secret, "0123456789abcdef").hex()},
        {"passphrase": PASSPHRASE + " ", "salt": salt.hex(), "key": kdf(secret + b" ", salt).hex()},
        {"passphrase": "           x", "salt": salt.hex(), "key": kdf(b"           x", salt).hex()},
        {"passphrase": "p\u00e4\u00df w\u00f6rd \U0001F511 \u2014 ",
         "salt": bytes(range(16, 32)).hex(),
         "key": kdf("p\u00e4\u00df w\u00f6rd \U0001F511 \u2014 ".encode(), bytes(range(16, 32))).hex()},
    ]
    nonce = bytes(range(0x20, 0x38))
    v4 = EMPTY_V3.replace(b'"schemaVersion":3', b'"schemaVersion":4')
    archives = [
        {"name": "schema 3", "text": archive(EMPTY_V3, 3, secret, salt, nonce), "answer": "ok"},
        {"name": "schema 2", "text": archive(EMPTY_V2, 2, secret, salt, nonce), "answer": "ok"},
        {"name": "empty plaintext", "text": archive(b"", 3, secret, salt, nonce), "answer": "invalid-data"},
        {"name": "header 3, document 2", "text": archive(EMPTY_V2, 3, secret, salt, nonce), "answer": "invalid-data"},
        {"name": "header 2, document 3", "text": archive(EMPTY_V3, 2, secret, salt, nonce), "answer": "invalid-data"},
        {"name": "document 4", "text": archive(v4, 3, secret, salt, nonce), "answer": "protected-version"},
        {"name": "white space around", "text": archive(b" \n" + EMPTY_V3 + b"\n ", 3, secret, salt, nonce),
         "answer": "ok"},
        {"name": "not JSON", "text": archive(b"{", 3, secret, salt, nonce), "answer": "invalid-data"},
    ]
    revision = "11111111-2222-3333-4444-555555555555"
    vault_nonce = bytes(range(0x40, 0x58))
    sealed = aead.crypto_aead_xchacha20poly1305_ietf_encrypt(EMPTY_V3, vault_ad(revision, salt), vault_nonce,
                                                              kdf(secret, salt))
    vault = {"passphrase": PASSPHRASE, "revision": revision, "salt": salt.hex(), "nonce": vault_nonce.hex(),
             "ciphertext": sealed.hex(), "plaintext": EMPTY_V3.decode()}
    with open(path, "w") as out:
        json.dump({"keys": keys, "archives": archives, "vault": vault}, out, indent=1)
        out.write("\n")


def check(probe: str) -> None:
    """The probe prints one JSON object: an archive it wrote with PASSPHRASE,
    a payload it sealed, the canonical document both hold, and a key it
    derived."""
    out = json.loads(subprocess.run([probe], capture_output=True, check=True).stdout)
    document = out["document"].encode()
    if not (open_archive(out["archive"], PASSPHRASE.encode()) == document):
        sys.exit("archive does not open")
    v = out["vault"]
    salt = bytes.fromhex(v["salt"])
    opened = aead.crypto_aead_xchacha20poly1305_ietf_decrypt(
        bytes.fromhex(v["ciphertext"]), vault_ad(v["revision"], salt), bytes.fromhex(v["nonce"]),
        kdf(PASSPHRASE.encode(), salt))
    if not (opened == document):
        sys.exit("sealed payload does not open")
    k = out["key"]
    if not (reference_kdf(k["passphrase"].encode(), k["salt"]).hex() == k["key"]):
        sys.exit("key differs from argon2's")
    check_legacy(out["legacy"])
    for card in out["cards"]:
        check_card(card["durationMs"], card["svg"])
    print("archive, sealed payload, key, converted history and share cards agree with the independent tools")


def check_legacy(legacy: dict) -> None:
    """The converted archive holds the backup's sessions unchanged in an
    otherwise empty schema-3 document, written canonically."""
    with open(legacy["backup"], "rb") as f:
        backup = json.load(f)
    a = base64.b64decode(legacy["archive"], validate=True)
    if not (a[:11] == b"ORVNLOG\0\x01\x03\x01"):
        sys.exit("converted archive has another header")
    opened = open_archive(legacy["archive"], PASSPHRASE.encode())
    expected = {"dailyLogs": [], "dailySessions": backup["sessions"], "entries": [], "fastingSessions": [],
                "schemaVersion": 3}
    if not (opened == json.dumps(expected, sort_keys=True, separators=(",", ":"), ensure_ascii=False).encode()):
        sys.exit("converted archive does not hold the backup's sessions")


def check_card(duration, svg: str) -> None:
    """A share card parses as SVG and says what its duration says."""
    root = xml.dom.minidom.parseString(svg.encode("ascii")).documentElement
    if not (root.tagName == "svg" and root.getAttribute("xmlns") == "http://www.w3.org/2000/svg"):
        sys.exit("share card is not an SVG document")
    texts = ["".join(n.data for n in t.childNodes) for t in root.getElementsByTagName("text")]
    label = "A moment for my well-being."
    if duration is None:
        lines = ["A moment for", "my well-being.", "", ""]
    else:
        spoken = "Recorded duration: %dh %dm." % (duration // 3600000, duration // 60000 % 60)
        lines = ["A moment for", "my well-being.", spoken, "Self-reported timing."]
        label += " " + spoken + " Self-reported timing."
    if not (texts == lines and root.getAttribute("aria-label") == label):
        sys.exit("share card says %r / %r" % (texts, root.getAttribute("aria-label")))
    if not (len(svg.split("\r\n")) == 10 and svg.endswith("</svg>\r\n")):
        sys.exit("share card lines are not nine CR LF lines")


if __name__ == "__main__":
    {"write": write, "check": check}[sys.argv[1]](sys.argv[2])
