# SPDX-License-Identifier: GPL-3.0-or-later
"""Parses one e-mail message with Python's email package and prints what the
tests check, as JSON. Usage: email_facts.py FILE  (or the message on stdin)."""
import base64
import email
import email.header
import json
import sys


def facts(raw: bytes) -> dict:
    msg = email.message_from_bytes(raw)
    out = {
        "header_names": list(msg.keys()),
        "subject": str(email.header.make_header(email.header.decode_header(msg["Subject"]))),
        "from": str(email.header.make_header(email.header.decode_header(msg["From"]))),
        "to": str(email.header.make_header(email.header.decode_header(msg["To"]))),
        "content_type": msg.get_content_type(),
        "defects": [str(d) for m in msg.walk() for d in m.defects],
        "crlf_only": b"\n" not in raw.replace(b"\r\n", b""),
        "longest_line": max((len(l) for l in raw.split(b"\r\n")), default=0),
    }
    parts = msg.get_payload()
    out["parts"] = [p.get_content_type() for p in parts]
    alt = parts[0]
    out["alternative_parts"] = [p.get_content_type() for p in alt.get_payload()]
    html = alt.get_payload()[0]
    out["html_charset"] = html.get_content_charset()
    out["html_cte"] = html["Content-Transfer-Encoding"]
    out["html"] = html.get_payload(decode=True).decode("utf-8")
    att = parts[1]
    out["attachment_type"] = att.get_content_type()
    out["attachment_cte"] = att["Content-Transfer-Encoding"]
    out["attachment_disposition"] = att.get_content_disposition()
    out["attachment_filename"] = att.get_filename()
    out["attachment_b64"] = base64.b64encode(att.get_payload(decode=True)).decode("ascii")
    return out


if __name__ == "__main__":
    data = open(sys.argv[1], "rb").read() if len(sys.argv) > 1 else sys.stdin.buffer.read()
    json.dump(facts(data), sys.stdout, ensure_ascii=False)
