# SPDX-License-Identifier: GPL-3.0-or-later
"""A local SMTP server for the e-mail tests, built on aiosmtpd.

Listens on 127.0.0.1 at a port the system picks, prints "PORT <n>" on one
line once it accepts connections, and exits by itself after --lifetime
seconds. With --bearer it also offers AUTH XOAUTH2 and takes the access
token given there for --user (any other is refused with the error challenge
and 535). Each delivered message is written to --dump-dir as msg-<n>.eml with
msg-<n>.json beside it (envelope and the facts of email_facts.py).

Run it with Debian's /usr/bin/python3, which has aiosmtpd.
"""
import argparse
import asyncio
import base64
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import email_facts  # noqa: E402


class Handler:
    def __init__(self, args):
        self.args = args
        self.count = 0

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        session.host_name = hostname
        if self.args.no_auth:
            responses = [r for r in responses if not r[4:].upper().startswith("AUTH")]
        return responses

    async def auth_XOAUTH2(self, server, args):
        """SASL XOAUTH2: base64 of "user=<u>^Aauth=Bearer <token>^A^A"."""
        try:
            if len(args) > 1:
                raw = base64.b64decode(args[1], validate=True)
            else:  # the answer to the challenge comes decoded
                raw = await server.challenge_auth("", encode_to_b64=False)
            text = raw.decode("utf-8")
            fields = dict(f.split("=", 1) for f in text.split("\x01") if f)
        except Exception:
            return AuthResult(success=False, handled=False)
        if fields.get("user") == self.args.user and \
                fields.get("auth") == "Bearer " + self.args.bearer:
            return AuthResult(success=True, auth_data=LoginPassword(
                ("xoauth2:" + self.args.user).encode(), b""))
        # As the providers do: an error challenge, which the client answers
        # with an empty line, then the refusal.
        error = base64.b64encode(b'{"status":"401","schemes":"Bearer","scope":"smtp"}')
        await server.challenge_auth(error.decode(), encode_to_b64=False)
        return AuthResult(success=False, handled=False)

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self.args.refuse_rcpt:
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.args.dump_dir, "msg-%d" % self.count)
        raw = envelope.original_content
        with open(base + ".eml", "wb") as f:
            f.write(raw)
        info = {"mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos,
                "login": (session.login_data or b"").decode("utf-8", "replace")
                if isinstance(session.login_data, bytes) else str(session.login_data)}
        try:
            info["facts"] = email_facts.facts(raw)
        except Exception as e:  # the test shows what went wrong
            info["parse_error"] = repr(e)
        with open(base + ".json.tmp", "w", encoding="utf-8") as f:
            json.dump(info, f, ensure_ascii=False)
        os.replace(base + ".json.tmp", base + ".json")
        return "250 OK: queued"


def authenticator(user, password):
    def check(server, session, envelope, mechanism, auth_data):
        if isinstance(auth_data, LoginPassword) and \
                auth_data.login.decode() == user and auth_data.password.decode() == password:
            return AuthResult(success=True)
        # handled=False lets aiosmtpd answer the client with its 535 line.
        return AuthResult(success=False, handled=False)
    return check


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--mode", choices=["starttls", "ssl", "plain"], default="starttls")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--user", default="mittente@example.test")
    p.add_argument("--password", default="s3gr3to")
    p.add_argument("--bearer", help="offer XOAUTH2 and take this access token")
    p.add_argument("--no-auth", action="store_true")
    p.add_argument("--exclude-mech", action="append", default=[])
    p.add_argument("--refuse-rcpt", action="append", default=[])
    p.add_argument("--dump-dir", default=".")
    p.add_argument("--lifetime", type=float, default=60)
    args = p.parse_args()

    ctx = None
    if args.mode != "plain":
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(args.cert, args.key)

    handler = Handler(args)

    def factory():
        return SMTP(handler, hostname="orvalis-test-smtp",
                    tls_context=ctx if args.mode == "starttls" else None,
                    auth_require_tls=args.mode != "ssl",
                    auth_exclude_mechanism=args.exclude_mech
                    + ([] if args.bearer else ["XOAUTH2"]),
                    authenticator=authenticator(args.user, args.password))

    loop = asyncio.new_event_loop()
    server = loop.run_until_complete(loop.create_server(
        factory, host="127.0.0.1", port=0, ssl=ctx if args.mode == "ssl" else None))
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    loop.call_later(args.lifetime, loop.stop)
    loop.run_forever()


if __name__ == "__main__":
    main()
