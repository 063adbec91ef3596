#!/usr/bin/python3
"""Times wav2mp3 (the program's conversion) against the lame command-line
encoder on the same 44100 Hz stereo recording, run pair by pair.

Both sides use libmp3lame with the recording settings: VBR quality 5 with the
bit rate as minimum and maximum, high quality (-h), plain stereo, copyright
and original bits, VBR header, no ReplayGain analysis (the library does none),
so both write byte-identical files. The conversion only adds a chunk loop around
the same library, so the time ratio should stay close to 1.

With --polish it times instead what polishing adds: wav2mp3 --polish against
plain wav2mp3 on the same take, a spoken one (espeak-ng sentences at -30 dBFS
with pauses, over low room noise, two seconds of room at each end), so that
the trim, the gain and the limiter all have work to do. Polishing makes the
take louder and shorter, which changes what the encoder has to do, so the
polished samples themselves (wav2mp3 --polished-wav) are converted plainly
too, and the extra CPU time is split in two:
  total     wav2mp3 --polish / wav2mp3
  encoder   wav2mp3 on the polished samples / wav2mp3: the encoder's own
            work on the polished take (1.0 = the same work as on the take)
  polishing (wav2mp3 --polish - wav2mp3 on the polished samples) / wav2mp3:
            what the analysis, the limiter and the gain cost by themselves

usage: bench-encoder.py [--bin DIR] [--seconds N] [--runs N] [--kbps K]
                        [--polish [--rate HZ] [--channels N]]
"""
import argparse
import os
import resource
import statistics
import struct
import subprocess
import sys
import tempfile
import time


def make_wav(path, seconds, rate=44100, channels=2):
    # sox makes the sound; the program's recordings have a 46-byte header
    raw = path + ".raw"
    subprocess.run(["sox", "-n", "-r", str(rate), "-c", str(channels), "-b", "16",
                    "-e", "signed", "-t", "raw", raw, "synth", str(seconds),
                    "sine", "220-880", "pinknoise", "tremolo", "3", "40",
                    "vol", "0.5"], check=True)
    with open(raw, "rb") as f:
        data = f.read()
    os.remove(raw)
    align = channels * 2
    header = (b"RIFF" + struct.pack("<I", len(data) + 38) + b"WAVEfmt " +
              struct.pack("<IHHIIHHH", 18, 1, channels, rate, rate * align, align, 16, 0) +
              b"data" + struct.pack("<I", len(data)))
    assert len(header) == 46
    with open(path, "wb") as f:
        f.write(header)
        f.write(data)


def make_speech_wav(path, seconds, rate, channels):
    """Sentences with a second's pause after each, repeated for the length,
    at -30 dBFS over pink room noise at -55 dBFS, in the 46-byte layout."""
    tmp = os.path.dirname(path)
    said, unit, talk, padded, noise, raw = (os.path.join(tmp, n) for n in (
        "said.wav", "unit.wav", "talk.wav", "padded.wav", "noise.wav", "take.raw"))
    subprocess.run(["espeak-ng", "-w", said, "Hello, this is a voice message for the visitors "
                    "of my website. Thank you for listening, and see you soon."], check=True)
    subprocess.run(["sox", said, "-r", str(rate), "-c", str(channels), unit, "silence", "1",
                    "0.01", "-60d", "reverse", "silence", "1", "0.01", "-60d", "reverse",
                    "gain", "-n", "-30", "pad", "0", "1"], check=True)
    each = float(subprocess.run(["soxi", "-D", unit], check=True, capture_output=True,
                                text=True).stdout)
    repeats = max(0, int((seconds - 4) / each) - 1)
    subprocess.run(["sox", unit, talk, "repeat", str(repeats)], check=True)
    subprocess.run(["sox", talk, padded, "pad", "2", "2"], check=True)
    total = float(subprocess.run(["soxi", "-D", padded], check=True, capture_output=True,
                                 text=True).stdout)
    subprocess.run(["sox", "-n", "-r", str(rate), "-c", str(channels), "-b", "16", noise,
                    "synth", str(total), "pinknoise", "gain", "-n", "-55"], check=True)
    subprocess.run(["sox", "-m", "-v", "1", padded, "-v", "1", noise, "-t", "raw", "-e",
                    "signed", "-b", "16", raw], check=True)
    with open(raw, "rb") as f:
        data = f.read()
    align = channels * 2
    header = (b"RIFF" + struct.pack("<I", len(data) + 38) + b"WAVEfmt " +
              struct.pack("<IHHIIHHH", 18, 1, channels, rate, rate * align, align, 16, 0) +
              b"data" + struct.pack("<I", len(data)))
    with open(path, "wb") as f:
        f.write(header)
        f.write(data)
    return total


def bench_polish(args, wav2mp3):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        polished_wav = os.path.join(tmp, "polished.wav")
        total = make_speech_wav(wav, args.seconds, args.rate, args.channels)
        plain_mp3 = os.path.join(tmp, "plain.mp3")
        polish_mp3 = os.path.join(tmp, "polished.mp3")
        again_mp3 = os.path.join(tmp, "again.mp3")
        fmt = [str(args.rate), str(args.channels), str(args.kbps)]
        # the samples the encoder receives when polishing, written once
        report = subprocess.run([wav2mp3, "--polish", "--polished-wav", polished_wav, wav,
                                 polish_mp3] + fmt, check=True, capture_output=True,
                                text=True).stdout
        cmds = {"polish": [wav2mp3, "--polish", wav, polish_mp3] + fmt,
                "plain": [wav2mp3, wav, plain_mp3] + fmt,
                "again": [wav2mp3, polished_wav, again_mp3] + fmt}
        for cmd in cmds.values():
            timed(cmd)  # warm-up: page cache and library load
        with open(polish_mp3, "rb") as f1, open(again_mp3, "rb") as f2:
            if f1.read() != f2.read():
                sys.exit("the polished samples do not convert to the polished MP3")
        names = list(cmds)
        runs = {"cpu": {n: [] for n in names}, "wall": {n: [] for n in names}}
        ratios = {"cpu": {"total": [], "encoder": [], "polishing": []},
                  "wall": {"total": [], "encoder": [], "polishing": []}}
        for i in range(args.runs):
            # a different order every run, so that drift of the machine
            # spreads over all three
            order = names[i % 3:] + names[:i % 3]
            got = {n: timed(cmds[n]) for n in order}
            for k, name in ((0, "wall"), (1, "cpu")):
                for n in names:
                    runs[name][n].append(got[n][k])
                pol, plain, again = got["polish"][k], got["plain"][k], got["again"][k]
                ratios[name]["total"].append(pol / plain)
                ratios[name]["encoder"].append(again / plain)
                ratios[name]["polishing"].append((pol - again) / plain)
            c = {n: got[n][1] for n in names}
            print(f"run {i + 1}: cpu wav2mp3 --polish {c['polish']:.3f} s  wav2mp3 "
                  f"{c['plain']:.3f} s  polished samples {c['again']:.3f} s  | total "
                  f"{c['polish'] / c['plain']:.3f}  encoder {c['again'] / c['plain']:.3f}  "
                  f"polishing {(c['polish'] - c['again']) / c['plain']:+.3f}")
        print(f"take: {total:.1f} s of speech and room, {args.rate} Hz, {args.channels} "
              f"channel(s), {args.kbps} kbit/s, {args.runs} runs")
        print("polishing: " + ", ".join(l for l in report.splitlines()
                                        if not l.startswith("progress")))
        # the CPU time is the figure that counts; the wall time only shows
        # how busy the machine was
        for name in ("cpu", "wall"):
            t = runs[name]
            print(f"{name}: median wav2mp3 --polish {statistics.median(t['polish']):.3f} s, "
                  f"wav2mp3 {statistics.median(t['plain']):.3f} s, "
                  f"wav2mp3 on the polished samples {statistics.median(t['again']):.3f} s")
            for what, r in ratios[name].items():
                print(f"{name}: {what:9} ratio median {statistics.median(r):.3f} "
                      f"min {min(r):.3f} max {max(r):.3f}")


def timed(cmd):
    """Wall time and CPU time (user + system) of one run. On a busy machine
    the CPU time is the steadier figure."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", default=os.path.join(here, "..", "..", "build", "bin"))
    ap.add_argument("--seconds", type=int, default=240)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--kbps", type=int, default=128)
    ap.add_argument("--polish", action="store_true",
                    help="time wav2mp3 --polish against wav2mp3 on a spoken take")
    ap.add_argument("--rate", type=int, default=44100, help="with --polish")
    ap.add_argument("--channels", type=int, default=2, help="with --polish")
    args = ap.parse_args()

    wav2mp3 = os.path.join(args.bin, "wav2mp3")
    if not os.access(wav2mp3, os.X_OK):
        sys.exit(f"wav2mp3 not found in {args.bin} (build the wav2mp3 target)")
    if args.polish:
        bench_polish(args, wav2mp3)
        return

    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        make_wav(wav, args.seconds)
        ours_mp3 = os.path.join(tmp, "ours.mp3")
        lame_mp3 = os.path.join(tmp, "lame.mp3")
        k = str(args.kbps)
        ours = [wav2mp3, wav, ours_mp3, "44100", "2", k]
        lame = ["lame", "--quiet", "--nohist", "--noreplaygain", "-h", "-V", "5", "-b", k, "-B", k,
                "-m", "s", "-c", wav, lame_mp3]

        timed(ours)  # warm-up: page cache and library load
        timed(lame)
        wall = {"ours": [], "lame": [], "ratio": []}
        cpu = {"ours": [], "lame": [], "ratio": []}
        for i in range(args.runs):
            # alternate who goes first so that drift of the machine cancels out
            if i % 2 == 0:
                a, b = timed(ours), timed(lame)
            else:
                b, a = timed(lame), timed(ours)
            for table, x, y in ((wall, a[0], b[0]), (cpu, a[1], b[1])):
                table["ours"].append(x)
                table["lame"].append(y)
                table["ratio"].append(x / y)
            print(f"run {i + 1}: wall wav2mp3 {a[0]:.3f} s  lame {b[0]:.3f} s  "
                  f"ratio {a[0] / b[0]:.3f} | cpu wav2mp3 {a[1]:.3f} s  lame {b[1]:.3f} s  "
                  f"ratio {a[1] / b[1]:.3f}")

        print(f"recording: {args.seconds} s, 44100 Hz stereo, {args.kbps} kbit/s, "
              f"{args.runs} pairs")
        for name, table in (("wall", wall), ("cpu", cpu)):
            r = table["ratio"]
            print(f"{name}: wav2mp3 median {statistics.median(table['ours']):.3f} s, "
                  f"lame median {statistics.median(table['lame']):.3f} s, "
                  f"ratio median {statistics.median(r):.3f} min {min(r):.3f} max {max(r):.3f}")
        with open(ours_mp3, "rb") as f1, open(lame_mp3, "rb") as f2:
            same = f1.read() == f2.read()
        print(f"output bytes: wav2mp3 {os.path.getsize(ours_mp3)}  "
              f"lame {os.path.getsize(lame_mp3)}  {'identical' if same else 'DIFFERENT'}")


if __name__ == "__main__":
    main()
