# SPDX-License-Identifier: GPL-3.0-or-later
"""An OAuth 2.0 authorization server for the tests, over HTTPS on 127.0.0.1.

Prints "PORT <n>" and exits by itself after --lifetime seconds (default 30).
It answers two things: the sign-in (GET /authorize, then POST /token with
grant_type=authorization_code) and the refresh of an access token (POST
/token with any other grant_type, refresh_token among them).

Options:

  --cert, --key     the server's certificate and key (PEM), required
  --mode            how POST /token answers a refresh, required (see below)
  --authorize       how GET /authorize answers a good request: ok (default),
                    deny or wrong-state (see below)
  --client-id       the only client known, default "client-1"
  --access-token    the access token given, default "at-1"
  --refresh-token   the refresh token given at sign-in, default "rt-1"
  --account         the account signed in, default "someone@example.com"
  --transcript      a file to which each request is appended, one line each:
                    "<Content-Type> <body>" for a POST, "GET <path?query>"
                    for an authorization request
  --lifetime        seconds before the server exits

Refresh (POST /token, grant_type other than authorization_code), by --mode;
the same answer whatever the form holds, with status 404 on another path:

  ok       {"access_token": <--access-token>, "token_type": "Bearer",
            "expires_in": 3599}
  rotate   the same with a new "refresh_token": "rt-2"
  expired  400 {"error": "invalid_grant", "error_description": ...}
  client   401 {"error": "invalid_client"}
  garbage  200 with a body that is not JSON

Authorization (GET /authorize?...): the request needs response_type=code,
client_id equal to --client-id, a redirect_uri starting with
"http://127.0.0.1:" (without a fragment), code_challenge_method=S256, a
non-empty code_challenge and a non-empty state, each at most once. Anything
missing or wrong is answered 400 with a line of plain text telling what, and
nothing is redirected. A good request is answered 302 to the redirect_uri
with, after "?" (or "&" when it already has a query), by --authorize:

  ok           code=<a new random code>&state=<the state>
  deny         error=access_denied&error_description=The+user+declined
               &state=<the state>
  wrong-state  code=<a new random code>&state=forged-state

Each code given is remembered with the client_id, redirect_uri and
code_challenge of its request. Another GET path is answered 404.

Sign-in (POST /token with grant_type=authorization_code): the code must be
known and not presented before (a code is spent by its first presentation,
whatever the outcome), client_id (in the form, or as HTTP Basic user) and
redirect_uri must be those of its authorization request, and code_verifier
must be 43 to 128 of the characters A-Z a-z 0-9 - . _ ~ whose SHA-256,
base64url without padding, is the code_challenge. A failed check is answered
400 {"error": "invalid_grant", "error_description": <which check failed>}.
Otherwise 200 {"access_token": <--access-token>, "token_type": "Bearer",
"expires_in": 3599, "refresh_token": <--refresh-token>, "id_token": <an
unsigned JWT whose payload holds "email" and "preferred_username", both
--account>}. With --mode client the answer is the 401 {"error":
"invalid_client"} of a refresh instead; the other modes leave the sign-in
alone.
"""
import argparse
import base64
import hashlib
import http.server
import json
import os
import re
import secrets
import ssl
import threading
import urllib.parse

ANSWERS = {
    "ok": (200, {"access_token": "at-1", "token_type": "Bearer", "expires_in": 3599}),
    "rotate": (200, {"access_token": "at-1", "token_type": "Bearer", "expires_in": 3599,
                     "refresh_token": "rt-2"}),
    "expired": (400, {"error": "invalid_grant",
                      "error_description": "Token has been expired or revoked."}),
    "client": (401, {"error": "invalid_client"}),
    "garbage": (200, None),
}

AUTHORIZE_MODES = ("ok", "deny", "wrong-state")
LOOPBACK_REDIRECT = "http://127.0.0.1:"
# RFC 7636: the verifier's characters and length.
VERIFIER = re.compile(r"[A-Za-z0-9._~-]{43,128}")


def b64url(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode("ascii")


def s256(verifier):
    return b64url(hashlib.sha256(verifier.encode("ascii")).digest())


def unsigned_jwt(claims):
    header = b64url(json.dumps({"alg": "none", "typ": "JWT"}).encode())
    payload = b64url(json.dumps(claims).encode())
    return "%s.%s.%s" % (header, payload, b64url(b"unsigned"))


def single_values(query):
    """The parameters of a query or form as a dict, or a reason why not:
    a parameter given more than once is refused."""
    params = {}
    for name, value in urllib.parse.parse_qsl(query, keep_blank_values=True):
        if name in params:
            return None, "%s given more than once" % name
        params[name] = value
    return params, None


def with_query(uri, params):
    return uri + ("&" if "?" in uri else "?") + urllib.parse.urlencode(params)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--mode", required=True, choices=sorted(ANSWERS))
    p.add_argument("--authorize", default="ok", choices=AUTHORIZE_MODES)
    p.add_argument("--cert", required=True)
    p.add_argument("--key", required=True)
    p.add_argument("--transcript")
    p.add_argument("--lifetime", type=float, default=30)
    p.add_argument("--client-id", default="client-1")
    p.add_argument("--access-token", default="at-1")
    p.add_argument("--refresh-token", default="rt-1")
    p.add_argument("--account", default="someone@example.com")
    args = p.parse_args()
    for status, answer in ANSWERS.values():
        if answer and "access_token" in answer:
            answer["access_token"] = args.access_token

    # code -> {"client_id", "redirect_uri", "challenge", "spent"}; the
    # server answers one request at a time, so no lock.
    codes = {}

    def note(line):
        if args.transcript:
            with open(args.transcript, "ab") as f:
                f.write(line + b"\n")

    def check_authorize(q):
        """The reason a request to /authorize is refused, or None."""
        if q.get("response_type") != "code":
            return "response_type must be code"
        if q.get("client_id") != args.client_id:
            return "unknown client_id"
        uri = q.get("redirect_uri", "")
        if not uri.startswith(LOOPBACK_REDIRECT):
            return "redirect_uri must start with " + LOOPBACK_REDIRECT
        if "#" in uri:
            return "redirect_uri must not have a fragment"
        if q.get("code_challenge_method") != "S256":
            return "code_challenge_method must be S256"
        if not q.get("code_challenge"):
            return "code_challenge missing"
        if not q.get("state"):
            return "state missing"
        return None

    def redeem(form, basic_user):
        """The grant of an authorization code: (status, answer)."""
        if args.mode == "client":
            return ANSWERS["client"]

        def refused(why):
            return 400, {"error": "invalid_grant", "error_description": why}

        code = form.get("code", "")
        grant = codes.get(code)
        if grant is None:
            return refused("unknown code")
        if grant["spent"]:
            return refused("code already used")
        grant["spent"] = True
        if form.get("client_id", basic_user) != grant["client_id"]:
            return refused("client_id differs from the authorization request")
        if form.get("redirect_uri") != grant["redirect_uri"]:
            return refused("redirect_uri differs from the authorization request")
        verifier = form.get("code_verifier", "")
        if not verifier:
            return refused("code_verifier missing")
        if not VERIFIER.fullmatch(verifier):
            return refused("code_verifier is not 43 to 128 unreserved characters")
        if s256(verifier) != grant["challenge"]:
            return refused("code_verifier does not match the code_challenge")
        return 200, {
            "access_token": args.access_token,
            "token_type": "Bearer",
            "expires_in": 3599,
            "refresh_token": args.refresh_token,
            "id_token": unsigned_jwt({"email": args.account,
                                      "preferred_username": args.account}),
        }

    class Handler(http.server.BaseHTTPRequestHandler):
        def answer(self, status, data, content_type, headers=()):
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            for name, value in headers:
                self.send_header(name, value)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def basic_user(self):
            auth = self.headers.get("Authorization", "")
            if not auth.startswith("Basic "):
                return None
            try:
                user = base64.b64decode(auth[6:], validate=True).decode().split(":", 1)[0]
            except ValueError:
                return None
            return urllib.parse.unquote_plus(user)

        def do_GET(self):
            asked = urllib.parse.urlsplit(self.path)
            path, query = asked.path, asked.query
            if path != "/authorize":
                self.answer(404, b"not found\n", "text/plain; charset=utf-8")
                return
            note(b"GET " + self.path.encode("latin-1"))
            q, why = single_values(query)
            if why is None:
                why = check_authorize(q)
            if why is not None:
                self.answer(400, (why + "\n").encode(), "text/plain; charset=utf-8")
                return
            if args.authorize == "deny":
                back = {"error": "access_denied",
                        "error_description": "The user declined", "state": q["state"]}
            else:
                code = secrets.token_urlsafe(24)
                codes[code] = {"client_id": q["client_id"], "redirect_uri": q["redirect_uri"],
                               "challenge": q["code_challenge"], "spent": False}
                state = "forged-state" if args.authorize == "wrong-state" else q["state"]
                back = {"code": code, "state": state}
            self.answer(302, b"", "text/plain; charset=utf-8",
                        [("Location", with_query(q["redirect_uri"], back))])

        def do_POST(self):
            body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
            note(self.headers.get("Content-Type", "").encode() + b" " + body)
            form, why = single_values(body.decode("utf-8", "replace"))
            if (self.path == "/token" and form is not None
                    and form.get("grant_type") == "authorization_code"):
                status, answer = redeem(form, self.basic_user())
                self.answer(status, json.dumps(answer).encode(), "application/json",
                            [("Cache-Control", "no-store")])
                return
            status, answer = ANSWERS[args.mode]
            data = b"<html>not json" if answer is None else json.dumps(answer).encode()
            self.answer(status if self.path == "/token" else 404, data, "application/json")

        def log_message(self, *a):
            pass

    srv = http.server.HTTPServer(("127.0.0.1", 0), Handler)
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(args.cert, args.key)
    srv.socket = ctx.wrap_socket(srv.socket, server_side=True)
    print("PORT %d" % srv.server_address[1], flush=True)
    threading.Timer(args.lifetime, lambda: os._exit(0)).start()
    srv.serve_forever()


if __name__ == "__main__":
    main()
