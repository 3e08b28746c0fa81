#!/usr/bin/python3
"""Counts how many merged images come out right when the header is destroyed,
with the classic recovery (--strict) and with extended recovery, which
recovers the image properties from the data. No image properties are given
on the command line: the engine's defaults (3 x 600 x 800, 8 bits) stand.

The damaged set: every sample document of ../shared/corpus and documents made
with tessel-make-document (8 and 16 bits; RLE, raw and ZIP; with and without
layers; with the image resources an editor writes, a thumbnail among them), each with its first 26 bytes zeroed and with its first 512 zeroed.
A merged image is right when its channels, size and depth are the original's
and its pixels equal the original's composite as psd-tools decodes it.

usage: property_recovery.py TESSEL MAKE_DOCUMENT CORPUS_DIR"""
import pathlib
import subprocess
import sys
import tempfile

from psd_tools import PSDImage

MADE = [  # (name, arguments of tessel-make-document)
    ("made-8bit-rle-layers", ["--width", "120", "--height", "90", "--layers", "2", "--resources"]),
    ("made-8bit-raw-layers", ["--width", "120", "--height", "90", "--layers", "2", "--raw", "--resources"]),
    ("made-8bit-zip-layers", ["--width", "120", "--height", "90", "--layers", "2", "--zip", "--resources"]),
    ("made-16bit-rle-layers", ["--width", "70", "--height", "50", "--layers", "2", "--depth", "16", "--resources"]),
    ("made-16bit-raw-layers", ["--width", "70", "--height", "50", "--layers", "2", "--depth", "16", "--raw", "--resources"]),
    ("made-16bit-zip-layers", ["--width", "70", "--height", "50", "--layers", "2", "--depth", "16", "--zip", "--resources"]),
    ("made-8bit-rle-nolayers", ["--width", "120", "--height", "90", "--layers", "0", "--resources"]),
    ("made-8bit-raw-nolayers", ["--width", "120", "--height", "90", "--layers", "0", "--raw", "--resources"]),
    ("made-8bit-zip-nolayers", ["--width", "120", "--height", "90", "--layers", "0", "--zip", "--resources"]),
    ("made-16bit-rle-nolayers", ["--width", "70", "--height", "50", "--layers", "0", "--depth", "16", "--resources"]),
    ("made-16bit-raw-nolayers", ["--width", "70", "--height", "50", "--layers", "0", "--depth", "16", "--raw", "--resources"]),
    ("made-16bit-zip-nolayers", ["--width", "70", "--height", "50", "--layers", "0", "--depth", "16", "--zip", "--resources"]),
]
DAMAGES = [("first 26 bytes zeroed", 26), ("first 512 bytes zeroed", 512)]


def composite(path):
    record = PSDImage.open(path)._record
    h = record.header
    return (h.channels, h.height, h.width, h.depth), list(record.image_data.get_data(h))


def merged_right(tessel, data, expected, strict, work):
    source = work / "damaged.psd"
    source.write_bytes(data)
    out = work / ("strict" if strict else "extended")
    result = subprocess.run([tessel, "repair", "--quiet", *(["--strict"] if strict else []), "-o", str(out),
                             str(source)], capture_output=True, text=True, timeout=300)
    for path in result.stdout.split():
        if not pathlib.Path(path).name.startswith("damaged_"):
            continue
        try:
            if composite(path) == expected:
                return True
        except Exception:  # a file the reader refuses is simply not right
            pass
    return False


def main():
    tessel, make_document, corpus = sys.argv[1], sys.argv[2], pathlib.Path(sys.argv[3])
    with tempfile.TemporaryDirectory() as folder:
        folder = pathlib.Path(folder)
        documents = [(p.name, "corpus", p) for p in sorted(corpus.glob("*.psd"))]
        for name, arguments in MADE:
            path = folder / (name + ".psd")
            subprocess.run([make_document, *arguments, str(path)], check=True)
            documents.append((name, "made", path))
        totals = {}
        for name, group, path in documents:
            expected = composite(path)
            data = path.read_bytes()
            for damage, count in DAMAGES:
                damaged = bytes(count) + data[count:]
                row = []
                for strict in (True, False):
                    with tempfile.TemporaryDirectory() as work:
                        right = merged_right(tessel, damaged, expected, strict, pathlib.Path(work))
                    row.append(right)
                    key = (group, damage, strict)
                    totals[key] = totals.get(key, 0) + right
                print(f"{name}, {damage}: strict {'right' if row[0] else 'wrong'}, "
                      f"extended {'right' if row[1] else 'wrong'}", flush=True)
        print()
        print("| set | damage | documents | strict right | extended right |")
        print("|---|---|---|---|---|")
        for group in ("corpus", "made"):
            n = sum(1 for _, g, _ in documents if g == group)
            for damage, _ in DAMAGES:
                s, e = totals[(group, damage, True)], totals[(group, damage, False)]
                print(f"| {group} | {damage} | {n} | {s} ({100 * s // n}%) | {e} ({100 * e // n}%) |")
        n = len(documents) * len(DAMAGES)
        s = sum(v for (g, d, strict), v in totals.items() if strict)
        e = sum(v for (g, d, strict), v in totals.items() if not strict)
        print(f"| all | both | {n} | {s} ({100 * s // n}%) | {e} ({100 * e // n}%) |")


if __name__ == "__main__":
    sys.exit(main())
