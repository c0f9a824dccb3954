#!/usr/bin/python3
"""dvrview serve in a real browser (headless Chromium through chromedriver),
against a dvrsim the test starts: the access token, moving live tiles, a PTZ
click reaching the device as serial bytes, a setting written through the
form and read back from the device (and its refusal), a forced loss seen on
the page, a recording made on the page played back and seeked, a download's
progress bar, and the log tables. One simulator, one server and one browser for every case; every
wait has a bound.

Run by ctest: serve_browser_test.py --dvrview PATH --dvrsim PATH --out DIR
"""

import argparse
import json
import os
import shutil
import struct
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request
import zlib

from selenium import webdriver
from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from serve_harness import Server, Simulator, start_browser  # noqa: E402

ARGS = None
WAIT_LIMIT = 20       # seconds for anything the page should show


def wait_for(what, check, limit=WAIT_LIMIT, period=0.1):
    """check()'s first true value within limit seconds; AssertionError naming what otherwise."""
    until = time.monotonic() + limit
    last = None
    while time.monotonic() < until:
        try:
            last = check()
            if last:
                return last
        except Exception as error:  # the page may be between states
            last = error
        time.sleep(period)
    raise AssertionError(f"{what} did not happen within {limit} s (last: {last!r})")


def png_pixels(png):
    """(width, height, rows of RGB(A) bytes) of an 8-bit RGB or RGBA PNG, as Chromium's screenshots are."""
    assert png[:8] == b"\x89PNG\r\n\x1a\n"
    at, data, width = 8, b"", 0
    while at < len(png):
        length, kind = struct.unpack(">I4s", png[at:at + 8])
        body = png[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), (depth, colour)
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            data += body
        at += 12 + length
    raw = zlib.decompress(data)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up, corner = previous[x], previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def distinct_colours(png):
    """How many different colours (to 4 bits a channel) a screenshot holds: a blank tile has one or two."""
    width, height, channels, rows = png_pixels(png)
    colours = set()
    for row in rows[::2]:
        for x in range(0, width * channels, channels * 2):
            colours.add((row[x] >> 4, row[x + 1] >> 4, row[x + 2] >> 4))
    return len(colours)


class ServeInBrowserTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="dvrview-serve-test-")
        cls.sim = Simulator(ARGS.dvrsim)
        cls.server = Server(ARGS.dvrview, cls.sim, cls.folder)
        cls.url, cls.base, cls.token = cls.server.url, cls.server.base, cls.server.token
        cls.browser = start_browser(cls.folder, WAIT_LIMIT)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        status = cls.server.stop()
        cls.sim.stop()
        output = "\n".join(cls.server.out.lines)
        shutil.rmtree(cls.folder, ignore_errors=True)
        # Stopped by SIGTERM, the server ends cleanly and never prints a password.
        assert status in (0, 130), f"dvrview serve ended with {status}:\n{output}"
        assert cls.sim.password not in output

    # ---- helpers ----

    def js(self, script, *args):
        return self.browser.execute_script(script, *args)

    def tile(self, number):
        return self.browser.find_element(By.ID, f"tile-{number}")

    def open_live(self):
        if not self.browser.current_url.rstrip("/").endswith(self.base.split("//")[1]) or "/playback" in self.browser.current_url:
            self.browser.get(self.base + "/")
        wait_for("four live tiles", lambda: len(self.browser.find_elements(By.CSS_SELECTOR, ".tile[data-state=live]")) >= 4)

    def enlarge(self, number):
        if self.js("return document.getElementById('panel').hidden"):
            self.tile(number).click()
        wait_for("the settings form", lambda: self.browser.find_elements(By.CSS_SELECTOR, "#settings .setting"))

    def fetch(self, path, headers=None):
        req = urllib.request.Request(self.base + path, headers=headers or {})
        try:
            with urllib.request.urlopen(req, timeout=10) as answer:
                return answer.status, answer.read().decode()
        except urllib.error.HTTPError as refused:
            return refused.code, refused.read().decode()

    # ---- the cases, in order ----

    def test_1_token(self):
        # Refused without the token, with a wrong one, one a byte short or long;
        # the token in the header or in the page's cookie opens the API.
        port = self.base.rsplit(":", 1)[1]
        for headers in ({}, {"X-Access-Token": "0" * 64}, {"X-Access-Token": self.token[:-1]},
                        {"X-Access-Token": self.token + "0"}, {"Cookie": f"dvrview_access_{port}=x{self.token[1:]}"}):
            status, body = self.fetch("/api/tiles", headers)
            self.assertEqual(status, 403, headers)
            self.assertIn("refused", body)
        for headers in ({"X-Access-Token": self.token}, {"Cookie": f"other=1; dvrview_access_{port}={self.token}"}):
            status, body = self.fetch("/api/tiles", headers)
            self.assertEqual(status, 200, headers)
            self.assertEqual(len(json.loads(body)["tiles"]), 4)
        # In the browser: refused before the token, the page after it, and
        # the token gone from the address bar.
        self.browser.get(self.base + "/")
        self.assertIn("refused", self.browser.find_element(By.TAG_NAME, "body").text)
        self.browser.get(self.url)
        wait_for("the live page", lambda: self.browser.title == "dvrview - live")
        self.assertNotIn("token", self.browser.current_url)
        self.assertNotIn(self.token, self.browser.page_source)

    def test_2_moving_tiles(self):
        self.open_live()
        for number in range(1, 5):
            wait_for(f"pictures in tile {number}",
                     lambda: self.js(f"return window.dvrStats.drawn[{number}] || 0") >= 10)
        tile = self.tile(1)
        first = tile.screenshot_as_png
        time.sleep(0.5)
        second = tile.screenshot_as_png
        self.assertNotEqual(first, second, "the tile's picture did not move")
        self.assertGreater(distinct_colours(second), 8, "the tile is blank")
        if ARGS.out:
            self.browser.save_screenshot(os.path.join(ARGS.out, "serve-live.png"))

    def test_3_ptz_click_reaches_device(self):
        self.open_live()
        self.enlarge(1)
        before = self.sim.serial_hex()
        self.browser.find_element(By.CSS_SELECTOR, "button[data-move=left]").click()
        wait_for("the page saying the move was sent",
                 lambda: "sent left" in self.browser.find_element(By.ID, "ptz-result").text)
        after = wait_for("serial bytes at the device", lambda: (lambda h: h if len(h) > len(before) else None)(self.sim.serial_hex()))
        self.assertTrue(after.startswith(before))

    def test_4_setting_read_back_from_device(self):
        self.open_live()
        self.enlarge(1)
        key = "DVR.Camera.CH1.Title"
        field = self.browser.find_element(By.CSS_SELECTOR, f'#settings input[name="{key}"]')
        row = field.find_element(By.XPATH, "./ancestor::div[@class='setting']")
        field.clear()
        field.send_keys("Gate 7")
        row.find_element(By.CSS_SELECTOR, "button.save").click()
        wait_for("the read-back on the page", lambda: 'has "Gate 7"' in row.find_element(By.CSS_SELECTOR, ".result").text)
        self.assertIn("Gate 7", self.sim.request("GET", "/admin/state"))
        # The device refusing (it takes no requests for a while) shows as a refusal.
        self.sim.request("POST", "/admin/refuse-logins?seconds=3")
        field.clear()
        field.send_keys("Gate 8")
        row.find_element(By.CSS_SELECTOR, "button.save").click()
        wait_for("the refusal on the page", lambda: "refused" in row.find_element(By.CSS_SELECTOR, ".result").text)
        self.assertNotIn("Gate 8", self.sim.request("GET", "/admin/state"))

    def test_5_loss_shows_reconnecting_then_live(self):
        self.open_live()
        self.sim.request("POST", "/admin/drop")
        wait_for("reconnecting, then live again",
                 lambda: "reconnecting" in self.tile(1).get_attribute("data-changes")
                 and self.tile(1).get_attribute("data-state") == "live", limit=40)
        self.assertEqual(self.tile(1).find_element(By.CSS_SELECTOR, ".state").text, "live")

    def test_6_recording_plays_back_and_seeking_moves_its_time(self):
        self.open_live()
        self.enlarge(1)
        record = self.browser.find_element(By.ID, "record")
        record.click()
        wait_for("the tile recording", lambda: self.tile(1).get_attribute("data-recording") == "yes")
        time.sleep(4)
        record.click()
        wait_for("the recording stopped", lambda: "stopped" in self.browser.find_element(By.ID, "record-result").text)

        self.browser.get(self.base + "/playback")
        play = wait_for("the recording in the list", lambda: self.browser.find_element(
            By.XPATH, "//table[@id='recordings']//tr[td[2]='recorded']//button[@class='play']"))
        play.click()
        wait_for("pictures played back", lambda: self.js("return window.dvrPlayer.drawn") >= 5)
        if ARGS.out:
            self.browser.save_screenshot(os.path.join(ARGS.out, "serve-playback.png"))
        position = self.browser.find_element(By.ID, "player-position")
        shown_time = self.browser.find_element(By.ID, "player-time")
        self.browser.find_element(By.CSS_SELECTOR, "button[data-command=restart]").click()
        wait_for("the start of the file", lambda: position.get_attribute("data-seconds") == "0")
        start = time.strptime(shown_time.text, "%Y-%m-%d %H:%M:%S")
        timeline = self.browser.find_element(By.ID, "timeline")
        wait_for("the timeline drawn from the index", lambda: timeline.find_elements(By.CLASS_NAME, "mark"))
        # A click at four fifths of the timeline seeks three seconds into the four-second file.
        webdriver.ActionChains(self.browser).move_to_element_with_offset(
            timeline, int(timeline.size["width"] * 0.3), 0).click().perform()
        wait_for("the position after the seek", lambda: int(position.get_attribute("data-seconds") or 0) >= 2)
        later = wait_for("the time after the seek", lambda: time.strptime(shown_time.text, "%Y-%m-%d %H:%M:%S"))
        self.assertGreaterEqual(time.mktime(later) - time.mktime(start), 2)

    def test_7_download_progress_reaches_100(self):
        if "/playback" not in self.browser.current_url:
            self.browser.get(self.base + "/playback")
        wait_for("the device to download from", lambda: self.browser.find_elements(By.CSS_SELECTOR, "#download-device option"))
        self.browser.find_element(By.ID, "device-recordings").click()
        button = wait_for("the device's recordings", lambda: self.browser.find_element(By.CSS_SELECTOR, "button.download"))
        button.click()
        bar = self.browser.find_element(By.ID, "download-progress")
        wait_for("the progress bar at 100 %", lambda: bar.get_attribute("value") == "100" and bar.get_attribute("data-state") == "done")
        wait_for("the download in the recordings", lambda: self.browser.find_elements(
            By.XPATH, "//table[@id='recordings']//tr[td[2]='downloaded']"))

    def test_8_log_tables(self):
        self.browser.get(self.base + "/playback")
        wait_for("the log table's rows", lambda: len(self.browser.find_elements(By.CSS_SELECTOR, "#log-rows tr")) > 1)
        self.assertIn("of", self.browser.find_element(By.ID, "log-position").text)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--dvrview", required=True)
    parser.add_argument("--dvrsim", required=True)
    parser.add_argument("--out", help="where to save the screenshots of the pages")
    ARGS, rest = parser.parse_known_args()
    if ARGS.out:
        os.makedirs(ARGS.out, exist_ok=True)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
