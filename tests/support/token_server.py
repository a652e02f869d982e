# SPDX-License-Identifier: GPL-3.0-or-later
"""An OAuth 2.0 token endpoint for the tests, over HTTPS on 127.0.0.1.

Prints "PORT <n>", answers POST /token by --mode and exits by itself after
--lifetime seconds. The body of every request is appended to --transcript,
one line each. Modes:

  ok       {"access_token": <--access-token, default "at-1">,
            "token_type": "Bearer", "expires_in": 3599}
  rotate   the same with a new "refresh_token": "rt-2"
  expired  400 {"error": "invalid_grant", "error_description": ...}
  client   401 {"error": "invalid_client"}
  garbage  200 with a body that is not JSON
"""
import argparse
import http.server
import json
import os
import ssl
import threading

ANSWERS = {
    "ok": (200, {"access_token": "at-1", "token_type": "Bearer", "expires_in": 3599}),
    "rotate": (200, {"access_token": "at-1", "token_type": "Bearer", "expires_in": 3599,
                     "refresh_token": "rt-2"}),
    "expired": (400, {"error": "invalid_grant",
                      "error_description": "Token has been expired or revoked."}),
    "client": (401, {"error": "invalid_client"}),
    "garbage": (200, None),
}


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--mode", required=True, choices=sorted(ANSWERS))
    p.add_argument("--cert", required=True)
    p.add_argument("--key", required=True)
    p.add_argument("--transcript")
    p.add_argument("--lifetime", type=float, default=30)
    p.add_argument("--access-token", default="at-1")
    args = p.parse_args()
    for status, answer in ANSWERS.values():
        if answer and "access_token" in answer:
            answer["access_token"] = args.access_token

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
            if args.transcript:
                with open(args.transcript, "ab") as f:
                    f.write(self.headers.get("Content-Type", "").encode() + b" " + body + b"\n")
            status, answer = ANSWERS[args.mode]
            data = b"<html>not json" if answer is None else json.dumps(answer).encode()
            self.send_response(status if self.path == "/token" else 404)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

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
