#!/usr/bin/python3
"""Serves the page's site folder on 127.0.0.1, compressed: a file with an up-to-date FILE.gz beside
it (the build writes those) goes out as that, with Content-Encoding: gzip, to a browser that
takes gzip. Every answer asks the browser to check again before it reuses a copy, so a rebuilt
site is seen at the next load.

    serve-site.py [--port PORT] SITE
"""
import argparse
import email.utils
import http.server
import os
import socketserver
import sys


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
                             ".js": "text/javascript"})
    quiet = False

    def end_headers(self):
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, *args):
        if not self.quiet:
            super().log_message(*args)

    def send_head(self):
        path = self.translate_path(self.path)
        gz = path + ".gz"
        takes_gzip = "gzip" in self.headers.get("Accept-Encoding", "")
        if (not takes_gzip or not os.path.isfile(path) or not os.path.isfile(gz)
                or os.path.getmtime(gz) < os.path.getmtime(path)):
            return super().send_head()
        f = open(gz, "rb")
        try:
            st = os.fstat(f.fileno())
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Vary", "Accept-Encoding")
            self.send_header("Content-Length", str(st.st_size))
            self.send_header("Last-Modified", email.utils.formatdate(os.path.getmtime(path), usegmt=True))
            self.end_headers()
            return f
        except Exception:
            f.close()
            raise


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def serve(site, port=0, quiet=False):
    """A server for SITE on 127.0.0.1 (port 0: any free one); call serve_forever() on it."""
    handler = type("Handler", (SiteHandler,), {"quiet": quiet})
    return Server(("127.0.0.1", port), lambda *a, **k: handler(*a, directory=site, **k))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, default=8000)
    ap.add_argument("site")
    a = ap.parse_args()
    s = serve(os.path.abspath(a.site), a.port)
    print("pipewell: http://127.0.0.1:%d/" % s.server_address[1], flush=True)
    try:
        s.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
