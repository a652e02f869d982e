# SPDX-License-Identifier: GPL-3.0-or-later
"""A misbehaving SMTP server for the e-mail tests, one scenario per run.

Listens on 127.0.0.1 at a port the system picks, prints "PORT <n>", serves
connections one after another and exits by itself after --lifetime seconds.
Every line it receives is appended to --transcript (to check what the
client sent). Scenarios:

  inject      offers STARTTLS and sends extra bytes right after its 220
  caps_reset  offers AUTH only before STARTTLS, none after it
  longline    a greeting line of 5000 octets
  endless     a multi-line greeting that never ends
  endless334  (TLS) answers every AUTH line with another 334 challenge
  echo535     (TLS) refuses AUTH quoting what the client sent
  greet421    greets with 421
  mail421     (TLS) accepts AUTH, answers MAIL FROM with 421
  silent      accepts the connection and never says anything
  quit550     (TLS) accepts everything, refuses QUIT with 550
  quit421     (TLS) accepts everything, answers QUIT with 421
  close250    (TLS) closes the connection right after the 250 to the message
  dataclose   (TLS) closes the connection instead of answering the message
  longreply   (TLS) answers AUTH PLAIN with an invalid reply line: "5x5 ",
              190 "A", a blank and the password the client sent
  xoauth2     (TLS) offers XOAUTH2 and takes the token "good-token" of
              mittente@example.test; any other response gets a 334 challenge
              with an error in JSON, then a 535 to the empty answer (a 501 to
              anything else)
"""
import base64
import argparse
import socket
import ssl
import threading
import time


def serve(conn, args, ctx):
    f_log = open(args.transcript, "ab") if args.transcript else None

    def send(data: bytes):
        conn.sendall(data)

    def lines():
        buf = b""
        while True:
            chunk = conn.recv(4096)
            if not chunk:
                return
            buf += chunk
            while b"\n" in buf:
                line, buf = buf.split(b"\n", 1)
                if f_log:
                    f_log.write(line + b"\n")
                    f_log.flush()
                yield line.rstrip(b"\r")

    s = args.scenario
    if s == "silent":
        time.sleep(args.lifetime)
        return conn
    if s == "longline":
        send(b"220 " + b"x" * 5000 + b"\r\n")
        time.sleep(2)
        return conn
    if s == "endless":
        deadline = time.time() + 20
        try:
            while time.time() < deadline:
                send(b"220-still greeting\r\n" * 50)
                time.sleep(0.01)
        except OSError:
            pass
        return conn
    if s == "greet421":
        send(b"421 4.3.2 Service not available, closing transmission channel\r\n")
        time.sleep(1)
        return conn

    plain_start = s in ("inject", "caps_reset")
    if ctx is not None and not plain_start:
        conn = ctx.wrap_socket(conn, server_side=True)
    send(b"220 scripted ESMTP\r\n")
    tls_started = False
    received = lines()
    for line in received:
        cmd = line.upper()
        if s == "inject":
            if cmd.startswith(b"EHLO"):
                send(b"250-scripted\r\n250-STARTTLS\r\n250 AUTH PLAIN LOGIN\r\n")
            elif cmd == b"STARTTLS":
                send(b"220 Ready to start TLS\r\n250-injected\r\n250 AUTH PLAIN\r\n")
            continue
        if s == "caps_reset":
            if cmd.startswith(b"EHLO"):
                send(b"250 scripted\r\n" if tls_started else
                     b"250-scripted\r\n250-STARTTLS\r\n250 AUTH PLAIN LOGIN\r\n")
            elif cmd == b"STARTTLS":
                send(b"220 Ready to start TLS\r\n")
                conn = ctx.wrap_socket(conn, server_side=True)
                tls_started = True
            elif cmd == b"QUIT":
                send(b"221 bye\r\n")
                break
            continue
        if s == "xoauth2" and cmd.startswith(b"EHLO"):
            send(b"250-scripted\r\n250 AUTH PLAIN LOGIN XOAUTH2\r\n")
        elif s == "xoauth2" and cmd.startswith(b"AUTH XOAUTH2 "):
            fields = base64.b64decode(line[13:]).split(b"\x01")
            if fields == [b"user=mittente@example.test", b"auth=Bearer good-token", b"", b""]:
                send(b"235 2.7.0 Accepted\r\n")
                continue
            error = b'{"status":"401","schemes":"bearer","scope":"https://mail.google.com/"}'
            send(b"334 " + base64.b64encode(error) + b"\r\n")
            answer = next(received, None)
            send(b"535 5.7.8 Username and Password not accepted\r\n" if answer == b""
                 else b"501 5.5.2 an empty line was expected\r\n")
        elif cmd.startswith(b"EHLO"):
            send(b"250-scripted\r\n250 AUTH PLAIN LOGIN\r\n")
        elif s == "endless334" and not cmd.startswith(b"QUIT"):
            send(b"334 VXNlcm5hbWU6\r\n")
        elif s == "echo535" and cmd.startswith(b"AUTH"):
            send(b"535 5.7.8 rejected: " + line[:400] + b"\r\n")
        elif s == "longreply" and cmd.startswith(b"AUTH PLAIN "):
            password = base64.b64decode(line[11:]).split(b"\0")[2]
            send(b"5x5 " + b"A" * 190 + b" " + password + b"\r\n")
        elif cmd.startswith(b"AUTH"):
            send(b"235 2.7.0 Authentication successful\r\n")
        elif s == "mail421" and cmd.startswith(b"MAIL"):
            send(b"421 4.7.0 Too many errors, closing connection\r\n")
        elif cmd.startswith(b"MAIL") or cmd.startswith(b"RCPT"):
            send(b"250 OK\r\n")
        elif cmd == b"DATA":
            send(b"354 go ahead\r\n")
        elif cmd == b"." and s == "dataclose":
            break
        elif cmd == b".":
            send(b"250 OK queued\r\n")
            if s == "close250":
                break
        elif cmd == b"QUIT":
            send({"quit550": b"550 5.0.0 not now\r\n",
                  "quit421": b"421 4.3.2 closing transmission channel\r\n"}.get(s, b"221 bye\r\n"))
            break
    return conn


def main():
    p = argparse.ArgumentParser()
    p.add_argument("scenario")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--transcript")
    p.add_argument("--lifetime", type=float, default=30)
    args = p.parse_args()

    ctx = None
    if args.cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(args.cert, args.key)

    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(8)
    print("PORT %d" % srv.getsockname()[1], flush=True)
    threading.Timer(args.lifetime, lambda: __import__("os")._exit(0)).start()

    while True:
        conn, _ = srv.accept()
        try:
            conn = serve(conn, args, ctx)
        except (OSError, ssl.SSLError):
            pass
        finally:
            try:
                conn.close()
            except OSError:
                pass


if __name__ == "__main__":
    main()
