#!/usr/bin/python3
"""A page of another loopback origin in headless Chromium tries the local server: a no-cors POST of a line to
/rest/exec and a WebSocket. The page is served by python3's http.server on a port of its own and reports to
it what happened; this prints the report.

  browserpage.py SERVER_PORT
"""
import http.server
import os
import signal
import subprocess
import sys
import tempfile
import threading

target = sys.argv[1]
report = []
done = threading.Event()

PAGE = """<!doctype html><html><body><script>
const log = [];
function send() {
  fetch("/report", {method: "POST", body: log.join("\\n")});
}
fetch("http://127.0.0.1:%s/rest/exec", {method: "POST", mode: "no-cors",
      headers: {"Content-Type": "text/plain"}, body: "IntTime=9"})
  .then(() => log.push("fetch sent"), () => log.push("fetch failed"))
  .then(() => {
    const ws = new WebSocket("ws://127.0.0.1:%s/");
    ws.onopen = () => { log.push("websocket open"); ws.close(); send(); };
    ws.onerror = () => { log.push("websocket refused"); send(); };
  });
</script></body></html>""" % (target, target)


class Page(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = PAGE.encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        text = self.rfile.read(int(self.headers["Content-Length"])).decode()
        self.send_response(204)
        self.end_headers()
        report.append(text)
        done.set()

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Page)
threading.Thread(target=server.serve_forever, daemon=True).start()
with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as profile:
    # A session of its own, so that the browser's helper processes end with it.
    browser = subprocess.Popen(["/usr/bin/chromium", "--headless", "--no-sandbox", "--disable-gpu",
                                "--no-first-run", "--user-data-dir=" + profile,
                                "http://127.0.0.1:%d/" % server.server_address[1]],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    done.wait(60)
    os.killpg(browser.pid, signal.SIGKILL)
    browser.wait()
server.shutdown()
print(report[0] if report else "no report")
