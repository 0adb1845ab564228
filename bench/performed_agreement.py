#!/usr/bin/env python3
"""How well the reader's notes agree with a notation program's own playback.

usage: bench/performed_agreement.py PIPA FILE... [--jobs N]

For each score FILE, the notation program (Debian's musescore3, run headless
with HOME in a temporary folder) exports MIDI; the reader's notes come from
`PIPA notes FILE` (the default reading) and `PIPA notes --as-performed FILE`.
A note agrees when both have it: the same key, onsets within 30 ms, each note
matched once. A wheel-finger note agrees with the first stroke of the
program's repeated strokes of its key, and the further strokes within its
length are no misses. Notes outside the keys the reader keeps (45 to 86) and
the continuations of tied notes are left out on both sides. Prints the note
F-measure per file and pooled, for both readings, as tab-separated lines.
Not run by CI: it needs musescore3.
"""
import json
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

TOLERANCE = 0.030
LOWEST, HIGHEST = 45, 86


def read_varlen(data, i):
    value = 0
    while True:
        byte = data[i]
        i += 1
        value = (value << 7) | (byte & 0x7F)
        if not byte & 0x80:
            return value, i


def midi_notes(path):
    """(onset seconds, key) of every note-on of a standard MIDI file."""
    data = open(path, "rb").read()
    if data[:4] != b"MThd":
        return []
    division = int.from_bytes(data[12:14], "big")
    events = []  # (tick, order, kind, value)
    i = 14
    while i + 8 <= len(data):
        length = int.from_bytes(data[i + 4:i + 8], "big")
        chunk, i = data[i + 8:i + 8 + length], i + 8 + length
        if data[i - 8 - length:i - 4 - length] != b"MTrk":
            continue
        tick, j, status = 0, 0, 0
        while j < len(chunk):
            delta, j = read_varlen(chunk, j)
            tick += delta
            if chunk[j] & 0x80:
                status = chunk[j]
                j += 1
            if status == 0xFF:
                kind = chunk[j]
                size, j = read_varlen(chunk, j + 1)
                if kind == 0x51:
                    events.append((tick, 0, "tempo", int.from_bytes(chunk[j:j + size], "big")))
                j += size
            elif status in (0xF0, 0xF7):
                size, j = read_varlen(chunk, j)
                j += size
            else:
                high = status & 0xF0
                width = 1 if high in (0xC0, 0xD0) else 2
                if high == 0x90 and chunk[j + 1] > 0:
                    events.append((tick, 1, "on", chunk[j]))
                j += width
    events.sort()
    notes, seconds, last_tick, tempo = [], 0.0, 0, 500000
    for tick, _, kind, value in events:
        seconds += (tick - last_tick) * tempo / 1e6 / division
        last_tick = tick
        if kind == "tempo":
            tempo = value
        else:
            notes.append((seconds, value))
    return notes


def reader_notes(pipa, path, performed):
    args = [pipa, "notes"] + (["--as-performed"] if performed else []) + [path]
    out = subprocess.run(args, capture_output=True, text=True).stdout
    notes = []
    for line in out.splitlines():
        record = json.loads(line)
        if "noteId" in record and record["key"] >= 0 and not record["tieStop"]:
            notes.append((record["startTime"], record["key"], record["endTime"],
                          record["technique"] == "WheelFinger"))
    return notes


def agreement(ours, reference):
    """(matched, ours counted, reference counted)."""
    reference = [n for n in reference if LOWEST <= n[1] <= HIGHEST]
    ours = [n for n in ours if LOWEST <= n[1] <= HIGHEST]
    by_key = {}
    for index, (onset, key) in enumerate(reference):
        by_key.setdefault(key, []).append((onset, index))
    for key in by_key:
        by_key[key].sort()
    used = set()
    absorbed = set()
    matched = 0
    for onset, key, end, wheel in sorted(ours):
        best = None
        for ref_onset, index in by_key.get(key, []):
            if index in used:
                continue
            if abs(ref_onset - onset) <= TOLERANCE:
                if best is None or abs(ref_onset - onset) < abs(best[0] - onset):
                    best = (ref_onset, index)
            elif ref_onset > onset + TOLERANCE:
                break
        if best is None:
            continue
        used.add(best[1])
        matched += 1
        if wheel:
            for ref_onset, index in by_key.get(key, []):
                if index not in used and onset < ref_onset < end - TOLERANCE:
                    used.add(index)
                    absorbed.add(index)
    return matched, len(ours), len(reference) - len(absorbed)


def f_measure(matched, ours, reference):
    if ours + reference == 0:
        return 1.0
    return 2.0 * matched / (ours + reference)


def export(path, folder):
    out = os.path.join(folder, "%x.mid" % (hash(path) & 0xFFFFFFFF))
    env = dict(os.environ, HOME=folder, QT_QPA_PLATFORM="offscreen")
    subprocess.run(["mscore3", "-o", out, path], env=env, capture_output=True, timeout=300)
    return midi_notes(out) if os.path.exists(out) else None


def main(argv):
    jobs = 2
    if "--jobs" in argv:
        at = argv.index("--jobs")
        jobs = int(argv[at + 1])
        del argv[at:at + 2]
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    pipa, files = argv[0], argv[1:]
    with tempfile.TemporaryDirectory() as folder:
        with ThreadPoolExecutor(jobs) as pool:
            references = list(pool.map(lambda f: export(f, folder), files))
    pooled = {False: [0, 0, 0], True: [0, 0, 0]}
    print("file\tdefault\tperformed\treference notes")
    lower = 0
    for path, reference in zip(files, references):
        if reference is None:
            print("%s\tnot exported" % path)
            continue
        scores = {}
        for performed in (False, True):
            counts = agreement(reader_notes(pipa, path, performed), reference)
            for k in range(3):
                pooled[performed][k] += counts[k]
            scores[performed] = f_measure(*counts)
        if scores[True] < scores[False] - 1e-9:
            lower += 1
        print("%s\t%.3f\t%.3f\t%d" % (os.path.basename(path), scores[False], scores[True],
                                      len(reference)))
    print("pooled\t%.3f\t%.3f" % (f_measure(*pooled[False]), f_measure(*pooled[True])))
    print("files lower as performed\t%d" % lower)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
