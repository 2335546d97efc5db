# The site of the end-to-end scripts that download a picture, on 127.0.0.1:
# the settings file, the counter, and /pics/slow.jpg sent slowly. With a
# picture file, the picture comes whole in sixteen parts half a second apart;
# without one, ten bytes come every half second for more than an hour. Logs
# "GET <path>" of each request on standard error and prints "listening" once
# it listens.
#
# Usage: slow_site.py PORT SETTINGS_FILE [PICTURE_FILE]
import http.server
import sys
import time

settings = open(sys.argv[2], "rb").read()
picture = open(sys.argv[3], "rb").read() if len(sys.argv) > 3 else None


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        sys.stderr.write("GET %s\n" % self.path)
        sys.stderr.flush()

    def head(self, length, kind="text/plain"):
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(length))
        self.end_headers()

    def do_GET(self):
        if self.path == "/download/muralto.xml":
            self.head(len(settings))
            self.wfile.write(settings)
        elif self.path.startswith("/users/accesscount.php"):
            self.head(2)
            self.wfile.write(b"ok")
        elif self.path == "/pics/slow.jpg":
            if picture is None:
                parts, length = (b"\xff" * 10 for _ in range(10000)), 1000000
            else:
                step = max(1, len(picture) // 16)
                parts, length = (picture[at:at + step] for at in range(0, len(picture), step)), len(picture)
            self.head(length, "image/jpeg")
            try:
                for part in parts:
                    self.wfile.write(part)
                    self.wfile.flush()
                    time.sleep(0.5)
            except OSError:
                pass
        else:
            self.send_error(404)


server = http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Handler)
print("listening", flush=True)
server.serve_forever()
