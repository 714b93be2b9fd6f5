#!/usr/bin/env python3
"""Throughput and CPU time of mendrix beside cat, and beside cat followed by cksum.

Generates a download (parts and a control file) in a folder, then runs the
three commands interleaved, round after round, so that the machine's noise
falls on all of them alike, and prints for each the median throughput and
its ratio to cat's (and the same for the best run of each, which shows what
the programs can do when the machine leaves them alone), the median CPU
seconds (user + system, the whole process and what it waited for) and their
ratio to cat's, the least CPU seconds of any run (what the work itself
costs, with the least of the machine's noise on it) with their ratio, and
mendrix's peak resident memory.

    bench/combine_bench.py [--dir DIR] [--parts 8] [--part-mib 128] [--rounds 5]
                           [--mendrix build/release/bin/mendrix]

The output table is Markdown, ready for the README.
"""
import argparse
import os
import platform
import shutil
import statistics
import subprocess
import tempfile
import time
import zlib


def make_download(folder: str, parts: int, part_bytes: int) -> int:
    lines = ["DATA.ZIP", str(parts)]
    offset = 0
    for k in range(1, parts + 1):
        # The check value starts from 0 and is not inverted at the end: the
        # zip CRC with its two inversions undone, hence the start and the ~.
        crc = 0xFFFFFFFF
        with open(os.path.join(folder, "DATA.%03d" % k), "wb") as f:
            for at in range(0, part_bytes, 1 << 20):
                block = os.urandom(min(1 << 20, part_bytes - at))
                f.write(block)
                crc = zlib.crc32(block, crc)
        lines += [str(offset), str(part_bytes), str(~crc & 0xFFFFFFFF)]
        offset += part_bytes
    with open(os.path.join(folder, "DATA.CTL"), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode())
    return offset


def timed(cmd, cwd, stdin_bytes=None, stdout_name=None):
    """Runs cmd in cwd (its output into stdout_name there, if given); gives
    its wall time and CPU time (user + system, with what it waited for) in
    seconds and its peak resident memory in KiB."""
    os.sync()  # every command starts with no dirty pages of the one before
    out = open(os.path.join(cwd, stdout_name), "wb") if stdout_name else subprocess.DEVNULL
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, shell=False, cwd=cwd, stdin=subprocess.PIPE,
                            stdout=out, stderr=subprocess.PIPE)
    if stdin_bytes is not None:
        proc.stdin.write(stdin_bytes)
    proc.stdin.close()
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    if stdout_name:
        out.close()
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        raise SystemExit("%s failed with status %d: %s" % (cmd, proc.returncode, proc.stderr.read().decode()))
    return elapsed, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--dir", help="folder for the download (made when missing; default: a temporary one)")
    ap.add_argument("--parts", type=int, default=8)
    ap.add_argument("--part-mib", type=int, default=128)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--mendrix", default=os.path.join(here, "..", "build", "release", "bin", "mendrix"))
    args = ap.parse_args()

    mendrix = os.path.abspath(args.mendrix)
    folder = args.dir or tempfile.mkdtemp(prefix="mendrix-bench-")
    os.makedirs(folder, exist_ok=True)
    total = make_download(folder, args.parts, args.part_mib << 20)
    names = ["DATA.%03d" % k for k in range(1, args.parts + 1)]
    cat_line = "cat %s > CAT.OUT" % " ".join(names)
    # mendrix and cat under GNU time alike: it gives mendrix's peak memory
    # (this script's own size would count in a child's peak before its exec)
    # and costs both the same.
    commands = {
        "mendrix": (["/usr/bin/time", "-f", "%M", "-o", "mendrix.rss", mendrix], b"n\n", None),
        "cat": (["/usr/bin/time", "-f", "%M", "-o", "cat.rss", "cat"] + names, None, "CAT.OUT"),
        "cat + cksum": (["sh", "-c", cat_line + " && cksum CAT.OUT >/dev/null"], None, None),
    }
    # Warm the page cache and check that mendrix really builds the file.
    timed(["sh", "-c", "cat %s > /dev/null" % " ".join(names)], folder)
    times = {name: [] for name in commands}
    cpu = {name: [] for name in commands}
    peak = 0
    names = list(commands)
    for round_no in range(args.rounds):
        # Each round starts with another command, so no command always
        # follows the same one.
        for name in names[round_no % 3:] + names[:round_no % 3]:
            cmd, feed, into = commands[name]
            wall, seconds, _ = timed(cmd, folder, feed, into)
            times[name].append(wall)
            cpu[name].append(seconds)
            if name == "mendrix":
                with open(os.path.join(folder, "mendrix.rss")) as f:
                    peak = max(peak, int(f.read().split()[-1]))
                if os.path.getsize(os.path.join(folder, "DATA.ZIP")) != total:
                    raise SystemExit("mendrix did not build the whole file")
            # Each command cleans up after itself, so the cost of freeing a
            # large file falls on the one that made it, outside the timing.
            for leftover in ("DATA.ZIP", "CAT.OUT", "mendrix.rss", "cat.rss"):
                path = os.path.join(folder, leftover)
                if os.path.exists(path):
                    os.unlink(path)
            os.sync()
            time.sleep(0.2)

    cat_rate = total / statistics.median(times["cat"])
    cat_best = total / min(times["cat"])
    print("machine: %s, %d cores, %s" % (platform.machine(), os.cpu_count(), platform.platform()))
    fs = subprocess.run(["stat", "-f", "-c", "%T", folder], capture_output=True, text=True).stdout.strip()
    print("download: %d parts x %d MiB in %s (%s, page cache warm), %d rounds, interleaved"
          % (args.parts, args.part_mib, folder, fs, args.rounds))
    cat_cpu = statistics.median(cpu["cat"])
    cat_least = min(cpu["cat"])
    print("| command | median GB/s | ratio to cat | best GB/s | best ratio | median CPU s | CPU ratio to cat "
          "| least CPU s | least CPU ratio |")
    print("|---|---|---|---|---|---|---|---|---|")
    for name in commands:
        rate = total / statistics.median(times[name])
        best = total / min(times[name])
        seconds = statistics.median(cpu[name])
        least = min(cpu[name])
        print("| %s | %.2f | %.2fx | %.2f | %.2fx | %.3f | %.2fx | %.3f | %.2fx |"
              % (name, rate / 1e9, rate / cat_rate, best / 1e9, best / cat_best, seconds, seconds / cat_cpu,
                 least, least / cat_least))
    for name in commands:
        print("  %s runs (s): %s" % (name, " ".join("%.3f" % x for x in times[name])))
        print("  %s CPU (s):  %s" % (name, " ".join("%.3f" % x for x in cpu[name])))
    print("mendrix peak resident memory: %.1f MiB (GNU time)" % (peak / 1024.0))
    if not args.dir:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
