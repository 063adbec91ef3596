#!/usr/bin/python3
"""flashcheck.exe under wine, against the registry of a fresh prefix.

Makes one WINEPREFIX and one Xvfb display for the whole run, sets the Flash
control's CurVer value with `wine reg`, runs the program and watches the
display for its question box, which answerbox.exe inspects and answers. The
"http" scheme of the prefix is handed to recorder.exe, which notes the address
the program asks the shell to open.

Exit code 0 when every check passes, 1 when one fails, 77 (skipped) when the
cross compiler, wine, Xvfb or xdotool is missing.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from winehost import WAIT, Wine, check, failures, wait_for  # noqa: E402

SKIP = 77
CAPTION = "Latest Flash Not Found"
QUESTION = ("You do not have the latest Macromedia Flash player would you like to "
            "download it now?")
ADDRESS = ("http://www.macromedia.com/shockwave/download/download.cgi?"
           "P1_Prod_Version=ShockwaveFlash")
PARENT_KEY = r"HKCR\ShockwaveFlash.ShockwaveFlash"
CURVER_KEY = PARENT_KEY + r"\CurVer"
IDYES, IDNO = 6, 7
SW_SHOWMAXIMIZED = 3
# What a bare Windows has; anything else would have to be shipped beside the program.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "advapi32.dll", "shell32.dll", "ole32.dll",
               "msvcrt.dll"}

class FlashWine(Wine):
    def registry(self):
        """The whole Flash control key as `reg query` shows it (or its error when absent)."""
        done = self.wine(["reg", "query", PARENT_KEY, "/s"], check_rc=False)
        return done.returncode, done.stdout

    def question_boxes(self):
        return self.windows(CAPTION)


def set_curver(wine, value):
    if value is None:
        wine.wine(["reg", "delete", PARENT_KEY, "/f"], check_rc=False)
    else:
        wine.wine(["reg", "add", CURVER_KEY, "/ve", "/d", value, "/f"])


def run_case(wine, exe, what, value, answer):
    """answer None: the program must end by itself without a box; "yes"/"no": press it."""
    print(f"{what}:", flush=True)
    set_curver(wine, value)
    registry_before = wine.registry()
    started = time.monotonic()
    program = subprocess.Popen(["wine", exe], env=wine.env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        if answer is None:
            box = None

            def ended_or_asked():
                nonlocal box
                if program.poll() is not None:
                    return True
                box = wine.question_boxes() or None
                return box

            wait_for(ended_or_asked)
            if not check(box is None, "ends without a question box"):
                wine.wine([wine.answerbox, CAPTION, "no"], check_rc=False)
        else:
            if check(wait_for(wine.question_boxes), f"question box '{CAPTION}' on the display"):
                shown = wine.wine([wine.answerbox, CAPTION, answer], check_rc=False)
                lines = shown.stdout.decode("utf-8", errors="replace").splitlines()
                seen = [check(f"text={QUESTION}" in lines, "box asks the question"),
                        check("buttons=%d,%d" % (IDYES, IDNO) in lines, "box has Yes and No only"),
                        check("icon=0" in lines, "box has no icon"),
                        check("owner=0" in lines, "box has no owner window")]
                if not all(seen):
                    print("  the box showed:", lines, flush=True)
        program.wait(timeout=WAIT)
        check(program.returncode == 0, f"exit code 0 (got {program.returncode})")
        print(f"  ({time.monotonic() - started:.1f} s)", flush=True)
    except subprocess.TimeoutExpired:
        check(False, "program ends")
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
    check(wait_for(lambda: not wine.question_boxes(), 5), "no question box left")
    check(wine.registry() == registry_before, "the Flash control's key is not written")


def check_binary(exe, objdump):
    print("flashcheck.exe:", flush=True)
    if not objdump:
        check(False, "x86_64-w64-mingw32-objdump found")
        return
    headers = subprocess.run([objdump, "-p", exe], capture_output=True, text=True,
                             check=True).stdout
    dlls = {line.split(":", 1)[1].strip().lower() for line in headers.splitlines()
            if "DLL Name:" in line}
    check(dlls and dlls <= SYSTEM_DLLS, f"links only Windows' own DLLs ({sorted(dlls)})")
    check(any(line.split()[:1] == ["Subsystem"] and "Windows GUI" in line
              for line in headers.splitlines()), "GUI program: no console window")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--missing", help="the tool the build did not find")
    parser.add_argument("--exe")
    parser.add_argument("--helpers")
    parser.add_argument("--objdump")
    args = parser.parse_args()

    if args.missing:
        print(f"SKIPPED: {args.missing} not found, so flashcheck.exe was not cross-built. "
              "Install g++-mingw-w64-x86-64 (the README's test command does) and configure "
              "again.")
        return SKIP
    missing = [tool for tool in ("wine", "wineboot", "wineserver", "Xvfb", "xdotool")
               if not shutil.which(tool)]
    if missing:
        print(f"SKIPPED: {', '.join(missing)} not found; install wine64, xvfb and xdotool "
              "(the README's test command does).")
        return SKIP

    check_binary(args.exe, args.objdump)

    root = tempfile.mkdtemp(prefix="flashcheck-wine-")
    wine = FlashWine(root)
    try:
        wine.start()
        for helper in ("answerbox.exe", "holddesktop.exe", "recorder.exe"):
            shutil.copy(os.path.join(args.helpers, helper), wine.drive_c(helper))
        wine.hold_desktop()
        wine.answerbox = r"C:\answerbox.exe"
        opened = wine.drive_c("opened.txt")
        wine.wine(["reg", "add", r"HKCR\http\shell\open\command", "/ve", "/d",
                   r'"C:\recorder.exe" "C:\opened.txt" "%1"', "/f"])
        exe = wine.drive_c("flashcheck.exe")
        shutil.copy(args.exe, exe)

        prefix = "ShockwaveFlash.ShockwaveFlash."
        cases = [
            ("...9", prefix + "9", None),
            ("...7", prefix + "7", None),
            ("78 characters ending in 9 fit the buffer", "x" * 77 + "9", None),
            ("...6", prefix + "6", "no"),
            ("...10 (only the last character counts)", prefix + "10", "no"),
            ("empty value", "", "no"),
            ("79 characters ending in 9 do not fit", "x" * 78 + "9", "no"),
            ("missing key", None, "no"),
        ]
        for what, value, answer in cases:
            run_case(wine, exe, what, value, answer)
        check(not os.path.exists(opened), "No and a current player open nothing")

        run_case(wine, exe, "...6 answered Yes", prefix + "6", "yes")
        def launched():
            if not os.path.exists(opened):
                return None
            with open(opened, "rb") as log:
                text = log.read().decode("utf-8", errors="replace")
            return text.splitlines() if text.endswith("\n") and "show=" in text else None

        lines = wait_for(launched, 10) or []
        if not check(lines == [f"url={ADDRESS}", f"show={SW_SHOWMAXIMIZED}"],
                     f"Yes opens the download page maximised (browser got {lines})"):
            handler = wine.wine(["reg", "query", r"HKCR\http\shell\open\command", "/ve"],
                                check_rc=False)
            print("  http handler:", handler.stdout.decode(errors="replace"), flush=True)
    finally:
        wine.stop()
        shutil.rmtree(root, ignore_errors=True)

    if failures:
        print(f"{len(failures)} check(s) failed:", *failures, sep="\n  ")
        return 1
    print("all wine checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
