#!/usr/bin/python3
"""A loopback server for the fetch client's test: prints its origin, then serves until killed.
  /echo   the method, the request's headers and its body, as JSON
  /big?n= n bytes, with their length declared
  /stream?n= n bytes in chunks, no length declared
  /slow   answers after 3 seconds
  /status?code=  an empty answer with that status
  /redirect?code=&to=  that redirect status with Location: to
  /loop   a redirect to itself
  /landing  what /echo says, and counts the request; /landings tells the count"""
import http.server
import json
import sys
import time
import urllib.parse


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    landings = 0

    def log_message(self, *args):
        pass

    def answer(self, code, body, extra=()):
        self.send_response(code)
        for k, v in extra:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def route(self):
        url = urllib.parse.urlparse(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        if url.path == "/landing":
            Handler.landings += 1
        if url.path in ("/echo", "/landing"):
            seen = {"method": self.command, "body": body.decode("utf-8", "replace"),
                    "headers": {k.lower(): v for k, v in self.headers.items()}}
            self.answer(200, json.dumps(seen).encode(), [("Content-Type", "application/json"), ("X-Reply", "yes")])
        elif url.path == "/big":
            self.answer(200, b"x" * int(query.get("n", "0")))
        elif url.path == "/stream":
            n = int(query.get("n", "0"))
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            while n > 0:
                part = min(n, 65536)
                self.wfile.write(b"%x\r\n" % part + b"y" * part + b"\r\n")
                n -= part
            self.wfile.write(b"0\r\n\r\n")
        elif url.path == "/slow":
            time.sleep(3)
            self.answer(200, b"late")
        elif url.path == "/redirect":
            self.answer(int(query.get("code", "302")), b"moved", [("Location", query.get("to", "/"))])
        elif url.path == "/loop":
            self.answer(302, b"", [("Location", "/loop")])
        elif url.path == "/landings":
            self.answer(200, str(Handler.landings).encode())
        elif url.path == "/status":
            self.answer(int(query.get("code", "200")), b"")
        else:
            self.answer(404, b"")

    do_GET = do_POST = do_PUT = route


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(f"http://127.0.0.1:{server.server_address[1]}", flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
sys.exit(0)
