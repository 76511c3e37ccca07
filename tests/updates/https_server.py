#!/usr/bin/env python3
"""A loopback HTTPS server for the update tests.

Usage: https_server.py <cert> <key> <routes.json> <log>
Listens on 127.0.0.1 on a free port and prints the port. Each request reads
the route table afresh, so a test can change it between requests. A route:
  {"status": 200, "headers": [["Location", "..."]], "body_file": "...",
   "body": "text", "mode": "length|chunked|endless|drip|short",
   "chunk": 16384, "delay": 0.0, "announce": 123}
Every request's path is appended to the log, one per line.
"""
import http.server
import json
import ssl
import sys
import time

cert, key, routes_path, log_path = sys.argv[1:5]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(log_path, "a") as log:
            log.write(self.path + "\n")
        with open(routes_path) as f:
            routes = json.load(f)
        route = routes.get(self.path)
        if route is None:
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        body = b""
        if "body_file" in route:
            with open(route["body_file"], "rb") as f:
                body = f.read()
        elif "body" in route:
            body = route["body"].encode()
        mode = route.get("mode", "length")
        chunk = route.get("chunk", 16384)
        delay = route.get("delay", 0.0)
        self.send_response(route.get("status", 200))
        for name, value in route.get("headers", []):
            self.send_header(name, value)
        try:
            if mode in ("length", "drip", "short"):
                self.send_header("Content-Length", str(route.get("announce", len(body))))
                self.end_headers()
                step = 1 if mode == "drip" else chunk
                for at in range(0, len(body), step):
                    self.wfile.write(body[at:at + step])
                    self.wfile.flush()
                    if delay:
                        time.sleep(delay)
                if mode == "short":
                    self.close_connection = True
            else:
                self.send_header("Transfer-Encoding", "chunked")
                self.end_headers()
                def send_chunk(data):
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(data), data))
                    self.wfile.flush()
                    if delay:
                        time.sleep(delay)
                if mode == "endless":
                    while True:
                        send_chunk(b"\0" * chunk)
                for at in range(0, len(body), chunk):
                    send_chunk(body[at:at + chunk])
                self.wfile.write(b"0\r\n\r\n")
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            self.close_connection = True


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
