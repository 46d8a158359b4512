#!/usr/bin/env python3
"""Serves appcast feeds over HTTPS on 127.0.0.1 for the updater tests.

Usage: appcast_server.py CERT KEY FOLDER. Serves the files of FOLDER, and:
  /redirect-to-http   302 to the same server's /newer.xml over plain http
  /redirect-to-https  302 to the same server's /newer.xml over https
  /stall              answers nothing for a minute
Prints the port it listens on, then serves until it is ended."""

import functools
import http.server
import ssl
import sys
import time


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        port = self.server.server_address[1]
        if self.path == "/redirect-to-http":
            self.redirect("http://127.0.0.1:%d/newer.xml" % port)
        elif self.path == "/redirect-to-https":
            self.redirect("https://127.0.0.1:%d/newer.xml" % port)
        elif self.path == "/stall":
            time.sleep(60)
        else:
            super().do_GET()

    def redirect(self, target):
        self.send_response(302)
        self.send_header("Location", target)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def log_message(self, format, *args):
        pass


def main():
    cert, key, folder = sys.argv[1:4]
    handler = functools.partial(Handler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
