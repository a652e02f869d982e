# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes a registry file that puts a test CA into a Wine prefix's trusted
roots (the machine's "Root" store), for the Windows tests' local TLS
servers: trust-ca.py CA.pem OUT.reg, then `wine regedit /S OUT.reg`.

The store keeps each certificate under its SHA-1 thumbprint as a "Blob" of
properties; one property, the certificate itself (id 32), is enough."""
import hashlib
import ssl
import struct
import sys


def main(pem_path, out_path):
    der = ssl.PEM_cert_to_DER_cert(open(pem_path, encoding="ascii").read())
    thumb = hashlib.sha1(der).hexdigest().upper()
    blob = struct.pack("<III", 32, 1, len(der)) + der
    hexed = ",".join("%02x" % b for b in blob)
    key = r"HKEY_LOCAL_MACHINE\Software\Microsoft\SystemCertificates\Root\Certificates" + "\\" + thumb
    with open(out_path, "w", encoding="utf-16") as f:
        f.write("Windows Registry Editor Version 5.00\r\n\r\n")
        f.write("[%s]\r\n" % key)
        f.write('"Blob"=hex:%s\r\n' % hexed)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: trust-ca.py CA.pem OUT.reg")
    main(sys.argv[1], sys.argv[2])
