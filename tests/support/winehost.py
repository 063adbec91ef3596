"""A private wine prefix on its own Xvfb display, for checks of the Windows programs.

One prefix and one display for a whole run: wine's server stays up, so later wine
processes start in a fraction of a second.
"""

import os
import subprocess
import tempfile
import time

WAIT = 30.0  # seconds; wine can be slow on a loaded machine

failures = []


def check(condition, what):
    print(("  ok    " if condition else "  FAIL  ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


class Wine:
    def __init__(self, root):
        self.root = root
        self.prefix = os.path.join(root, "prefix")
        self.xvfb = None
        self.holder = None
        self.env = dict(os.environ)

    def start(self):
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-nolisten", "tcp", "-screen", "0",
             "1024x768x24"], pass_fds=[write_fd], stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            display = pipe.readline().strip()
        if not display:
            raise RuntimeError("Xvfb did not start")
        for name in ("WAYLAND_DISPLAY", "WINEARCH", "WINESERVER", "WINELOADER"):
            self.env.pop(name, None)
        self.env.update({
            "DISPLAY": ":" + display,
            "WINEPREFIX": self.prefix,
            "WINEDEBUG": "-all",
            # No Mono or Gecko installer asking questions while the prefix is made.
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
            # Wine links the prefix's user folders into $HOME; keep them in here.
            "HOME": self.root,
        })
        started = time.monotonic()
        # One server for the whole run: later wine processes start in a fraction of a second.
        os.makedirs(self.prefix)
        self.run(["wineserver", "-p"], timeout=30)
        self.run(["wineboot", "--init"], timeout=240)
        print(f"prefix ready in {time.monotonic() - started:.1f} s", flush=True)

    def hold_desktop(self):
        ready = self.drive_c("desktop-ready")
        self.holder = subprocess.Popen(["wine", r"C:\holddesktop.exe", r"C:\desktop-ready"],
                                       env=self.env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        started = time.monotonic()
        if not wait_for(lambda: os.path.exists(ready), 120):
            raise RuntimeError("wine's desktop did not start")
        print(f"desktop ready in {time.monotonic() - started:.1f} s", flush=True)

    def stop(self):
        if self.holder:
            self.holder.terminate()
        try:
            subprocess.run(["wineserver", "-k"], env=self.env, timeout=30,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except (OSError, subprocess.SubprocessError):
            pass
        if self.holder:
            self.holder.wait(timeout=30)
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait(timeout=30)

    def run(self, args, timeout=60, check_rc=True):
        # Output goes through files, not pipes: wine's background processes inherit the
        # handles and would keep a pipe open long after the command itself has ended.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            process = subprocess.run(args, env=self.env, stdout=out, stderr=err,
                                     timeout=timeout)
            out.seek(0)
            err.seek(0)
            done = subprocess.CompletedProcess(args, process.returncode, out.read(), err.read())
        if check_rc and done.returncode != 0:
            raise RuntimeError(f"{' '.join(args)} failed ({done.returncode}): "
                               f"{done.stdout.decode(errors='replace')}"
                               f"{done.stderr.decode(errors='replace')}")
        return done

    def wine(self, args, **kwargs):
        return self.run(["wine"] + args, **kwargs)

    def drive_c(self, name):
        return os.path.join(self.prefix, "drive_c", name)

    def windows(self, title):
        """The visible X windows whose title matches `title`."""
        done = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title],
                              env=self.env, capture_output=True, timeout=30)
        return done.stdout.split()


def wait_for(predicate, timeout=WAIT):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        result = predicate()
        if result:
            return result
        time.sleep(0.1)
    return predicate()
