"""What the browser test and the browser measurement of dvrview serve share:
a dvrsim started on a free port, dvrview serve over it with a devices file,
and headless Chromium through chromedriver. Every wait has a bound."""

import base64
import json
import os
import re
import stat
import subprocess
import threading
import time
import urllib.parse
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

START_LIMIT = 15  # seconds for a program to say it is ready


class LineReader:
    """The lines a child prints, read on a thread so that waits have a bound."""

    def __init__(self, stream):
        self.lines = []
        self.cond = threading.Condition()
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for line in stream:
            with self.cond:
                self.lines.append(line.rstrip("\n"))
                self.cond.notify_all()

    def wait_line(self, pattern, limit=START_LIMIT):
        until = time.monotonic() + limit
        with self.cond:
            while True:
                for line in self.lines:
                    found = re.search(pattern, line)
                    if found:
                        return found
                left = until - time.monotonic()
                if left <= 0:
                    raise AssertionError(f"no line like {pattern!r} within {limit} s: {self.lines}")
                self.cond.wait(left)


class Simulator:
    def __init__(self, program, size="352x288", fps=25):
        self.process = subprocess.Popen([program, "--port", "0", "--type", "39", "--size", size, "--fps", str(fps)],
                                        stdout=subprocess.PIPE, text=True)
        out = LineReader(self.process.stdout)
        self.port = int(out.wait_line(r"^listening on 127\.0\.0\.1:(\d+)").group(1))
        self.user, self.password = out.wait_line(r"^user (\S+) password (\S+)").groups()
        self.admin = out.wait_line(r"^admin user (\S+) password (\S+)").groups()

    def request(self, method, target, user=None):
        user, password = user or self.admin
        req = urllib.request.Request(f"http://127.0.0.1:{self.port}{target}", method=method,
                                     data=b"" if method == "POST" else None)
        req.add_header("Authorization", "Basic " + base64.b64encode(f"{user}:{password}".encode()).decode())
        with urllib.request.urlopen(req, timeout=10) as answer:
            return answer.read().decode("utf-8", "replace")

    def serial_hex(self):
        return json.loads(self.request("GET", "/admin/serial"))["hex"]

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class Server:
    """dvrview serve showing channels of the simulator, in folder."""

    def __init__(self, program, sim, folder, channels="1-4"):
        config = os.path.join(folder, "devices.conf")
        with open(config, "w") as out:
            out.write(f"[device]\naddress = 127.0.0.1:{sim.port}\nuser = {sim.user}\n"
                      f"password = {sim.password}\nchannels = {channels}\n")
        os.chmod(config, stat.S_IRUSR | stat.S_IWUSR)
        self.process = subprocess.Popen([program, "--json", "serve", "--config", config,
                                         "--folder", os.path.join(folder, "served")],
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.out = LineReader(self.process.stdout)
        self.url = json.loads(self.out.wait_line(r'^\{"type":"serve".*').group(0))["url"]
        self.base = self.url.split("/?")[0]
        self.token = self.url.split("token=")[1]

    def api(self, path):
        return self.call("GET", path)

    def call(self, method, path, fields=None):
        """The JSON answer to a request with the token; fields go as a form."""
        data = urllib.parse.urlencode(fields).encode() if fields is not None else None
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"X-Access-Token": self.token})
        with urllib.request.urlopen(req, timeout=10) as answer:
            return json.loads(answer.read())

    def stop(self):
        """Its exit status after SIGTERM (killed after 20 s)."""
        self.process.terminate()
        try:
            return self.process.wait(20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            return self.process.wait()


def start_browser(folder, limit, width=1280, height=900):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--disable-gpu",
                 f"--window-size={width},{height}", f"--user-data-dir={os.path.join(folder, 'browser')}"):
        options.add_argument(flag)
    browser = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    browser.set_page_load_timeout(limit)
    browser.set_script_timeout(limit)
    return browser
