#!/usr/bin/python3
"""Uploads one file (50 MB by default) to a local pyftpdlib server with ftpsend
(the program's FTP session, log and progress on) and with curl, in active
mode (curl --ftp-port 127.0.0.1) and in passive mode (ftpsend --passive,
curl --ftp-pasv), run pair by pair, and prints the throughput of each and
ftpsend's share of curl's throughput per mode. Every upload is checked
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
            ours = {"active": [], "passive": []}
            curls = {"active": [], "passive": []}
            base = [ftpsend, "--host", "127.0.0.1", "--port", str(port), "--user", USER,
                    "--pass", PASSWORD]
            curl = ["curl", "-sS", "-T", source, "-u", "%s:%s" % (USER, PASSWORD),
                    "ftp://127.0.0.1:%d/upload.bin" % port]
            for run, mode in [(r, m) for r in range(args.runs) for m in ("active", "passive")]:
                mine = base + (["--passive"] if mode == "passive" else []) + [source]
                theirs = curl + (["--ftp-pasv"] if mode == "passive" else
                                 ["--ftp-port", "127.0.0.1"])
                for name, cmd, times in (("ftpsend", mine, ours[mode]),
                                         ("curl", theirs, curls[mode])):
                    target = os.path.join(root, "upload.bin")
                    if os.path.exists(target):
                        os.remove(target)
                    elapsed = timed(cmd)
                    if not filecmp.cmp(source, target, shallow=False):
                        sys.exit("%s: the uploaded file differs" % name)
                    times.append(elapsed)
                    print("run %d %-7s %-8s %7.3f s  %7.1f MB/s" % (run + 1, mode, name, elapsed,
                                                                  args.mb / elapsed))
        finally:
            server.stdin.close()
            server.wait(timeout=10)

    # The best run of each shows what each can do; the median what a busy
    # machine gives. Both ratios are printed.
    for mode in ("active", "passive"):
        for label, pick in (("best", min), ("median", statistics.median)):
            ours_mbs = args.mb / pick(ours[mode])
            curl_mbs = args.mb / pick(curls[mode])
            print("%-7s %-6s ftpsend %.1f MB/s, curl %.1f MB/s, throughput ratio ftpsend/curl: %.2f"
                  % (mode, label, ours_mbs, curl_mbs, ours_mbs / curl_mbs))


if __name__ == "__main__":
    main()
