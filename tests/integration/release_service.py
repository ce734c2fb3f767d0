#!/usr/bin/env python3
"""A release service on loopback for the update tests, over HTTPS with a test authority.

Makes, with openssl, a test certificate authority, a server certificate it signs (for
127.0.0.1 and localhost) and a self-signed "rogue" certificate that the authority never
signed. Then serves canned answers on three ports:

  port       HTTPS with the signed certificate
  roguePort  HTTPS with the rogue certificate, the same answers
  hangPort   accepts connections and never answers

and prints one JSON line {"port", "roguePort", "hangPort", "ca"} once all three listen. It
runs until its standard input closes, so it never outlives the test that started it.

Answers: /<case>/v1/releases/quillet-linux/latest?architecture=A, where the case decides
the answer (see CASES); /set-cookie answers with a cookie; /redirect-same and
/redirect-other redirect to the "newer" answer on this origin and on another one
(localhost instead of 127.0.0.1); /requests lists every request seen so far (path and
headers), oldest first.
"""

import argparse
import http.server
import json
import os
import socket
import ssl
import subprocess
import sys
import threading
import urllib.parse

RUNNING_VERSION = "1.2.0"  # what the tests give as the running program's version


def make_certificates(directory, openssl):
    def run(*arguments):
        subprocess.run([openssl, *arguments], check=True, cwd=directory,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    run("req", "-x509", *ec, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
        "-subj", "/CN=Quillet Test Authority",
        "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", *ec, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1")
    with open(os.path.join(directory, "server.ext"), "w") as extensions:
        extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                         "extendedKeyUsage=serverAuth\n"
                         "basicConstraints=CA:FALSE\n")
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
        "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext")
    run("req", "-x509", *ec, "-keyout", "rogue.key", "-out", "rogue.pem", "-days", "2",
        "-subj", "/CN=127.0.0.1",
        "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost")


def manifest(version, minimum_os="1.0", download=None):
    return {"version": version, "minimumOsVersion": minimum_os,
            "publishedAt": "2025-01-31T08:00:00Z", "downloadUrl": download,
            "notes": "ignored by the client"}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    seen = []
    seen_lock = threading.Lock()

    def log_message(self, *arguments):
        pass

    def answer(self, status, body=b"", content_type="application/json", headers=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def answer_json(self, status, value):
        self.answer(status, json.dumps(value).encode())

    def do_GET(self):
        with Handler.seen_lock:
            Handler.seen.append({"path": self.path, "headers": dict(self.headers.items())})
        parsed = urllib.parse.urlsplit(self.path)
        architecture = urllib.parse.parse_qs(parsed.query).get("architecture", ["?"])[0]
        port = self.server.server_address[1]
        origin = "https://127.0.0.1:%d" % port
        download = "%s/v1/releases/quillet-linux/download?architecture=%s" % (origin, architecture)
        other = "arm64" if architecture == "x86_64" else "x86_64"
        latest = "/v1/releases/quillet-linux/latest"

        if parsed.path == "/requests":
            with Handler.seen_lock:
                return self.answer_json(200, Handler.seen[:-1])
        if parsed.path == "/set-cookie":
            return self.answer(200, b"{}",
                               headers=[("Set-Cookie", "session=kept; Path=/; Secure")])
        if parsed.path.startswith("/redirect-same/"):
            return self.answer(302, headers=[("Location", origin + "/newer" + latest +
                                              "?" + parsed.query)])
        if parsed.path.startswith("/redirect-other/"):
            return self.answer(302, headers=[("Location", "https://localhost:%d/newer%s?%s" %
                                              (port, latest, parsed.query))])
        case, _, rest = parsed.path.lstrip("/").partition("/")
        if "/" + rest != latest:
            return self.answer_json(404, {"error": "unknown path"})

        if case == "newer":
            return self.answer_json(200, manifest("2.0.0", download=download))
        if case == "equal":
            return self.answer_json(200, manifest(RUNNING_VERSION, download=download))
        if case == "older":
            return self.answer_json(200, manifest("1.1.9", download=download))
        if case == "oldest":  # older than any build of Quillet itself
            return self.answer_json(200, manifest("0.0.1", download=download))
        if case == "newer-kernel":
            return self.answer_json(200, manifest("2.0.0", "999.0", download))
        if case == "no-release":
            return self.answer_json(404, {"error": "no release is published"})
        if case == "not-found-empty":
            return self.answer(404)
        if case == "server-error":
            return self.answer_json(500, {"error": "internal"})
        if case == "html":
            return self.answer(200, b"<!doctype html><title>Releases</title>", "text/html")
        if case == "other-host":
            return self.answer_json(200, manifest("2.0.0", download=download.replace(
                "127.0.0.1:%d" % port, "downloads.example.invalid")))
        if case == "plain-http":
            return self.answer_json(200, manifest("2.0.0", download=download.replace(
                "https://", "http://")))
        if case == "other-architecture":
            return self.answer_json(200, manifest("2.0.0", download=download.replace(
                "architecture=" + architecture, "architecture=" + other)))
        return self.answer_json(404, {"error": "unknown case"})


def https_server(certificate, key):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def hanging_server():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    held = []

    def accept():
        while True:
            connection, _ = listener.accept()
            held.append(connection)  # kept open, never read, never answered

    threading.Thread(target=accept, daemon=True).start()
    return listener


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True, help="where the certificates are written")
    parser.add_argument("--openssl", default="openssl")
    arguments = parser.parse_args()

    make_certificates(arguments.dir, arguments.openssl)
    path = lambda name: os.path.join(arguments.dir, name)
    signed = https_server(path("server.pem"), path("server.key"))
    rogue = https_server(path("rogue.pem"), path("rogue.key"))
    hang = hanging_server()
    print(json.dumps({"port": signed.server_address[1], "roguePort": rogue.server_address[1],
                      "hangPort": hang.getsockname()[1], "ca": path("ca.pem")}), flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()
