#!/usr/bin/env python3
"""Serves the browser build's site folder on the loopback address, with the caching that its
file names allow: a file whose name carries a hash of its content (page.<hash>.js,
mode13.<hash>.data, ...) never changes, so browsers may keep it for a year without asking
again; index.html, which names them, is revalidated at every visit (a new build is seen at
the next reload). Where the browser accepts it, a file is sent gzip-compressed from the
.gz copy the build made beside it.

Usage: serve.py [--port PORT] [--bind ADDRESS] SITE_FOLDER
"""
import argparse
import email.utils
import functools
import http.server
import os
import re
import sys

HASHED = re.compile(r'\.[0-9a-f]{16}\.[A-Za-z0-9]+$')
LONG_CACHE = 'public, max-age=31536000, immutable'
REVALIDATE = 'no-cache'


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript', '.data': 'application/octet-stream',
                      '.html': 'text/html; charset=utf-8', '.css': 'text/css'}

    def end_headers(self):
        name = self.path.split('?', 1)[0].rsplit('/', 1)[-1]
        self.send_header('Cache-Control', LONG_CACHE if HASHED.search(name) else REVALIDATE)
        super().end_headers()

    def send_head(self):
        path = self.translate_path(self.path)
        compressed = path + '.gz'
        accepts = 'gzip' in self.headers.get('Accept-Encoding', '')
        if not (accepts and os.path.isfile(path) and os.path.isfile(compressed)):
            return super().send_head()
        # The compressed copy, under the plain file's type, date and validators.
        try:
            body = open(compressed, 'rb')
        except OSError:
            return super().send_head()
        st = os.fstat(body.fileno())
        modified = os.stat(path).st_mtime
        since = self.headers.get('If-Modified-Since')
        if since and 'If-None-Match' not in self.headers:
            try:
                if int(modified) <= email.utils.parsedate_to_datetime(since).timestamp():
                    body.close()
                    self.send_response(304)
                    self.end_headers()
                    return None
            except (TypeError, ValueError, IndexError, OverflowError):
                pass
        self.send_response(200)
        self.send_header('Content-Type', self.guess_type(path))
        self.send_header('Content-Encoding', 'gzip')
        self.send_header('Vary', 'Accept-Encoding')
        self.send_header('Content-Length', str(st.st_size))
        self.send_header('Last-Modified', self.date_time_string(modified))
        self.end_headers()
        return body

    def list_directory(self, path):
        self.send_error(404, 'No such file')
        return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--port', type=int, default=8013)
    parser.add_argument('--bind', default='127.0.0.1')
    parser.add_argument('site')
    a = parser.parse_args()
    if not os.path.isfile(os.path.join(a.site, 'index.html')):
        sys.exit(f'serve.py: {a.site} holds no index.html (build it with scripts/web-build)')
    handler = functools.partial(SiteHandler, directory=a.site)
    try:
        server = http.server.ThreadingHTTPServer((a.bind, a.port), handler)
    except OSError as error:
        sys.exit(f'serve.py: cannot serve on {a.bind}:{a.port}: {error.strerror}')
    with server:
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == '__main__':
    main()
