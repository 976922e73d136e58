#!/usr/bin/python3
"""Compares exports of export-session.sh: the largest difference between two files, and where the
gate's edges (the output level's large steps) fall against the tempo grid.

    compare.py A.wav [B.wav] [--tempo 120] [--division 16] [--start 0] [--envelope auto] [--list]
                             [--start-fraction 0.05] [--skip N]
                             [--max-difference X] [--max-offset S]

--start is the timeline sample the exports begin at (export-session.sh's START), so that an edge
at file index i sits at timeline sample start + i; the grid's lines are the multiples of one
1/division note (6000 samples for 1/16 at 48 kHz and 120 bpm). The level is the signal's magnitude
(a constant input: exact to the sample) or its envelope's (a sine: the analytic signal's magnitude,
which needs no window but rings for some 20 samples around a hard step), averaged over the
channels; its low and high marks are its 1st and 99th percentiles. An edge is found where the
level crosses half-way, with hysteresis; it is reported twice: the first sample past half-way, and
the start of the change (the first sample more than --start-fraction, 5 %, of the way from the old
level), so that a step right on a grid line has offsets 0 and a ramp that begins on one has a
start offset of a sample or two. An offset is the distance to the nearest grid line, in samples. With
--max-difference or --max-offset (on the starts) the exit status is 1 when the figures exceed them.
"""

import argparse
import signal
import struct
import sys

import numpy as np


def read_wav(path):
    """The samples of a float or integer PCM WAV as a (frames, channels) float64 array, and its rate."""
    with open(path, "rb") as f:
        data = f.read()

    if data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise SystemExit(f"{path}: not a WAV file")

    fmt = None
    samples = None
    at = 12

    while at + 8 <= len(data):
        chunk, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        body = data[at + 8:at + 8 + size]

        if chunk == b"fmt ":
            tag, channels, rate, _, _, bits = struct.unpack("<HHIIHH", body[:16])
            if tag == 0xFFFE and len(body) >= 26:
                tag = struct.unpack("<H", body[24:26])[0]  # the sub-format's first two bytes
            fmt = (tag, channels, rate, bits)
        elif chunk == b"data":
            samples = body

        at += 8 + size + (size & 1)

    if fmt is None or samples is None:
        raise SystemExit(f"{path}: no fmt or data chunk")

    tag, channels, rate, bits = fmt
    kinds = {(3, 32): "<f4", (3, 64): "<f8", (1, 16): "<i2", (1, 32): "<i4"}
    if (tag, bits) not in kinds:
        raise SystemExit(f"{path}: format {tag} with {bits} bits is not read here")

    values = np.frombuffer(samples[: len(samples) - len(samples) % (bits // 8 * channels)], dtype=kinds[(tag, bits)])
    values = values.astype(np.float64).reshape(-1, channels)
    if tag == 1:
        values /= float(2 ** (bits - 1))
    return values, rate


def analytic_magnitude(x):
    """|x + i H(x)|: the instantaneous amplitude of a signal such as a sine, without a window's smear."""
    n = len(x)
    bins = np.fft.rfft(x)
    bins[1:(n + 1) // 2] *= 2  # the negative frequencies folded onto the positive ones
    full = np.zeros(n, dtype=complex)
    full[: len(bins)] = bins
    full[len(bins):] = 0
    return np.abs(np.fft.ifft(full))


def level_of(samples, envelope):
    """The level: the samples' magnitude (or, for a sine, its envelope's), averaged over the channels."""
    if envelope == "hilbert":
        magnitudes = np.stack([analytic_magnitude(samples[:, c]) for c in range(samples.shape[1])], axis=1)
        return np.mean(magnitudes, axis=1)
    return np.mean(np.abs(samples), axis=1)


def edges_of(level, start_fraction):
    """The level's steps: (index, start, rising) for each, index the first sample past half-way,
    start the first sample of the change (past start_fraction of the way, before index)."""
    lo, hi = np.percentile(level, 1), np.percentile(level, 99)
    if hi - lo <= 1e-12 * max(1.0, hi):
        return [], lo, hi

    mid = (lo + hi) / 2
    low_mark, high_mark = lo + 0.4 * (hi - lo), lo + 0.6 * (hi - lo)
    state = level[0] > mid
    found = []
    i = 0
    n = len(level)

    # the hysteresis: a change of state needs the level past the far mark
    while i < n:
        if state:
            below = np.flatnonzero(level[i:] < low_mark)
            if below.size == 0:
                break
            j = i + below[0]
        else:
            above = np.flatnonzero(level[i:] > high_mark)
            if above.size == 0:
                break
            j = i + above[0]

        # back from j to the half-way crossing: level[k - 1] on the old side, level[k] on the new
        new_state = not state
        k = j
        while k > i and (level[k - 1] > mid) == new_state:
            k -= 1
        # back from k to where the change begins: the first sample past start_fraction of the way
        tenth = lo + (start_fraction if new_state else 1 - start_fraction) * (hi - lo)
        m = k
        while m > i and ((level[m - 1] > tenth) if new_state else (level[m - 1] < tenth)):
            m -= 1

        state = new_state
        found.append((k, m, state))
        i = j + 1

    return found, lo, hi


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("files", nargs="+")
    parser.add_argument("--tempo", type=float, default=120.0)
    parser.add_argument("--division", type=float, default=16.0, help="the grid's note value: 16 for 1/16")
    parser.add_argument("--start", type=int, default=0, help="the timeline sample the exports start at")
    parser.add_argument("--envelope", choices=("auto", "magnitude", "hilbert"), default="auto",
                        help="magnitude: the samples' magnitude (a constant input); hilbert: a sine's envelope; "
                             "auto: hilbert where the signal changes sign often")
    parser.add_argument("--start-fraction", type=float, default=0.05,
                        help="how far from the old level (a fraction of the step) a change has started")
    parser.add_argument("--skip", type=int, default=0,
                        help="leave out edges in the files' first SKIP samples (a start-up transient)")
    parser.add_argument("--list", action="store_true", help="print every edge")
    parser.add_argument("--max-difference", type=float, default=None)
    parser.add_argument("--max-offset", type=float, default=None)
    args = parser.parse_args()

    if len(args.files) > 2:
        parser.error("one or two files")

    loaded = [read_wav(path) for path in args.files]
    failed = False

    if len(loaded) == 2:
        (a, rate_a), (b, rate_b) = loaded
        if rate_a != rate_b or a.shape[1] != b.shape[1]:
            print(f"the files differ in rate or channels: {rate_a} Hz x {a.shape[1]}, {rate_b} Hz x {b.shape[1]}")
            return 1
        n = min(len(a), len(b))
        difference = np.abs(a[:n] - b[:n])
        largest = float(difference.max()) if n else 0.0
        where = np.unravel_index(int(np.argmax(difference)), difference.shape) if n else (0, 0)
        differing = int(np.count_nonzero(np.any(difference > 0, axis=1)))
        first = int(np.argmax(np.any(difference > 0, axis=1))) if differing else None
        line = f"largest difference: {largest:.9g}"
        if largest > 0:
            line += f" (at sample {where[0]}, channel {where[1]}; {differing} samples differ, the first at {first})"
        if len(a) != len(b):
            line += f"; lengths differ: {len(a)} and {len(b)} samples"
        print(line)
        if args.max_difference is not None and (largest > args.max_difference or len(a) != len(b)):
            failed = True

    for path, (samples, rate) in zip(args.files, loaded):
        step = rate * 60.0 / args.tempo * 4.0 / args.division
        envelope = args.envelope
        if envelope == "auto":
            signs = np.count_nonzero(np.diff(np.signbit(samples[:, 0])))
            envelope = "hilbert" if signs > len(samples) // 1000 else "magnitude"
        level = level_of(samples, envelope)
        edges, lo, hi = edges_of(level, args.start_fraction)
        skipped = [e for e in edges if e[0] < args.skip]
        edges = [e for e in edges if e[0] >= args.skip]
        print(f"{path}: {len(samples)} samples at {rate} Hz; level ({envelope}) from {lo:.6g} to {hi:.6g}; "
              f"1/{args.division:g} grid: {step:g} samples from timeline sample 0")

        if skipped:
            print(f"  left out: {len(skipped)} edges in the first {args.skip} samples, at file samples "
                  + ", ".join(str(k) for k, _, _ in skipped))
        if not edges:
            print("  no edges")
            continue

        def offsets_of(indices):
            positions = np.array(indices) + args.start
            return positions - np.round(positions / step) * step

        def summary(offsets):
            return (f"min {offsets.min():+g}, max {offsets.max():+g}, mean {offsets.mean():+.2f}, "
                    f"largest |offset| {np.abs(offsets).max():g}")

        halves = offsets_of([k for k, _, _ in edges])
        starts = offsets_of([m for _, m, _ in edges])
        rising = sum(1 for _, _, r in edges if r)
        print(f"  {len(edges)} edges ({rising} rising, {len(edges) - rising} falling); offsets from the grid in samples")
        print(f"    of the half-way points: {summary(halves)}")
        print(f"    of the changes' starts: {summary(starts)}")
        for label, rise in (("rises", True), ("falls", False)):
            chosen = [n for n, (_, _, r) in enumerate(edges) if r == rise]
            if chosen:
                print(f"    {label}: half-way {summary(halves[chosen])}; start {summary(starts[chosen])}")
        shown = edges if args.list else edges[:8]
        for (k, m, r), o, so in zip(shown, halves, starts):
            print(f"    {'rise' if r else 'fall'} half-way at timeline sample {k + args.start} (file sample {k}, "
                  f"grid line {round((k + args.start) / step)}, offset {o:+g}), starting at {m + args.start} (offset {so:+g})")
        if len(shown) < len(edges):
            print(f"    ... {len(edges) - len(shown)} more (--list prints them all)")
        if args.max_offset is not None and np.abs(starts).max() > args.max_offset:
            failed = True

    return 1 if failed else 0


if __name__ == "__main__":
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # quietly, when piped into head
    sys.exit(main())
