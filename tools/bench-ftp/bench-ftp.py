#!/usr/bin/python3
"""Uploads one file (50 MB by default) to a local pyftpdlib server with ftpsend
(the program's FTP session, log and progress on) and with curl in active mode
(--ftp-port 127.0.0.1), run pair by pair, and prints the throughput of each
and ftpsend's share of curl's throughput. Every upload is checked
byte-identical on the server.

usage: bench-ftp.py [--bin DIR] [--mb N] [--runs N]
"""
import argparse
import filecmp
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SERVER = os.path.join(ROOT, "tests", "publish_support", "ftpserver.py")
USER, PASSWORD = "bench", "bench-pass"


def timed(cmd):
    start = time.perf_counter()
    done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit("failed: %s\n%s%s" % (" ".join(cmd), done.stdout.decode(errors="replace")[-2000:],
                                       done.stderr.decode(errors="replace")))
    return elapsed


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "bin"))
    ap.add_argument("--mb", type=int, default=50)
    ap.add_argument("--runs", type=int, default=5)
    args = ap.parse_args()
    ftpsend = os.path.join(args.bin, "ftpsend")
    if not os.path.exists(ftpsend):
        sys.exit("no %s: build the project first" % ftpsend)

    with tempfile.TemporaryDirectory() as work:
        root = os.path.join(work, "root")
        os.mkdir(root)
        source = os.path.join(work, "upload.bin")
        with open(source, "wb") as f:
            f.write(os.urandom(args.mb * 1024 * 1024))
        server = subprocess.Popen(["/usr/bin/python3", SERVER, root, USER, PASSWORD],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL)
        try:
            port = int(server.stdout.readline())
            ours, curls = [], []
            for run in range(args.runs):
                for name, cmd, times in (
                        ("ftpsend", [ftpsend, "--host", "127.0.0.1", "--port", str(port),
                                     "--user", USER, "--pass", PASSWORD, source], ours),
                        ("curl", ["curl", "-sS", "--ftp-port", "127.0.0.1", "-T", source,
                                  "-u", "%s:%s" % (USER, PASSWORD),
                                  "ftp://127.0.0.1:%d/upload.bin" % port], curls)):
                    target = os.path.join(root, "upload.bin")
                    if os.path.exists(target):
                        os.remove(target)
                    elapsed = timed(cmd)
                    if not filecmp.cmp(source, target, shallow=False):
                        sys.exit("%s: the uploaded file differs" % name)
                    times.append(elapsed)
                    print("run %d %-8s %7.3f s  %7.1f MB/s" % (run + 1, name, elapsed,
                                                             args.mb / elapsed))
        finally:
            server.stdin.close()
            server.wait(timeout=10)

    # The best run of each shows what each can do; the median what a busy
    # machine gives. Both ratios are printed.
    for label, pick in (("best", min), ("median", statistics.median)):
        ours_mbs = args.mb / pick(ours)
        curl_mbs = args.mb / pick(curls)
        print("%-6s ftpsend %.1f MB/s, curl %.1f MB/s, throughput ratio ftpsend/curl: %.2f"
              % (label, ours_mbs, curl_mbs, ours_mbs / curl_mbs))


if __name__ == "__main__":
    main()
