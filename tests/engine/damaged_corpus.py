#!/usr/bin/python3
"""Damages sample documents in known ways, recovers them with the tessel
command and checks what comes out against an independent reader (psd-tools)'s
decoding of the intact original.

By default the command runs with extended recovery, and 16- and 32-bit
documents (layers in "Lr16"/"Lr32" blocks, ZIP-compressed) are damaged too;
--strict runs the classic recovery on the 8-bit documents.

usage: damaged_corpus.py TESSEL CORPUS_DIR [--strict]
Exits 77 (skipped) when the corpus folder is absent; fails instead when CI is set."""
import pathlib
import random
import struct
import subprocess
import sys
import tempfile

from psd_tools import PSDImage
from psd_tools.constants import Tag

from ci_rules import skip_unless_ci

DOCUMENTS = ["2layers.psd", "mask.psd", "group.psd", "hidden-layer.psd", "layer_mask_data.psd", "text.psd"]
EXTENDED_DOCUMENTS = ["16bit5x5.psd", "4x4_16bit_rgb.psd", "32bit5x5.psd", "4x4_32bit_rgb.psd"]
STRICT = False


def channels_of(path):
    record = PSDImage.open(path)._record
    return record.header, list(record.image_data.get_data(record.header))


class Original:
    """What the reader decodes from an intact document."""

    def __init__(self, path):
        self.bytes = pathlib.Path(path).read_bytes()
        record = PSDImage.open(path)._record
        self.header = record.header
        self.merged = list(record.image_data.get_data(record.header))
        self.layers = {}
        self.empty = set()  # layers with 0 rows or columns, written only by the classic recovery
        info = record.layer_and_mask_information.layer_info
        blocks = record.layer_and_mask_information.tagged_blocks
        # Reached through an "Lr16"/"Lr32" block, which also leads to the image data.
        self.in_block = False
        if not STRICT and blocks is not None:
            for tag in (Tag.LAYER_16, Tag.LAYER_32):
                if tag in blocks:
                    info, self.in_block = blocks.get_data(tag), True
        for index, (layer, data) in enumerate(zip(info.layer_records, info.channel_image_data)):
            height, width = layer.bottom - layer.top, layer.right - layer.left
            if height == 0 or width == 0:
                self.empty.add(index)
            if height <= 0 or width <= 0:
                continue
            ids = [c.id for c in layer.channel_info]
            order = [i for i in range(len(ids)) if ids[i] >= 0] + [i for i in range(len(ids)) if ids[i] < 0]
            self.layers[index] = [None if ids[i] in (-2, -3) else data[i].get_data(width, height, self.header.depth)
                                  for i in order]
        # Where the layer section starts: after the header, colour mode data and resources.
        color_mode = struct.unpack(">I", self.bytes[26:30])[0]
        resources = struct.unpack(">I", self.bytes[30 + color_mode:34 + color_mode])[0]
        self.layer_section = 34 + color_mode + resources
        self.layer_info_length = struct.unpack(">I", self.bytes[self.layer_section + 4:self.layer_section + 8])[0]

    def options(self):
        h = self.header
        return ["--channels", str(h.channels), "--rows", str(h.height), "--columns", str(h.width),
                "--depth", str(h.depth), "--mode", str(int(h.color_mode))]


def recover(tessel, data, options=()):
    """Runs tessel on `data`; returns the paths written, in order, and the folder (kept alive)."""
    folder = tempfile.TemporaryDirectory()
    source = pathlib.Path(folder.name) / "damaged.psd"
    source.write_bytes(data)
    out = pathlib.Path(folder.name) / "out"
    mode = ["--strict"] if STRICT else []
    result = subprocess.run([tessel, "repair", "--quiet", *mode, "-o", str(out), *options, str(source)],
                            capture_output=True, text=True, timeout=120)
    if result.returncode not in (0, 1) or "Error 2" in result.stderr or "Error 3" in result.stderr:
        raise AssertionError(f"tessel failed ({result.returncode}): {result.stderr}")
    return result.stdout.split(), folder


def merged_files(written):
    return [p for p in written if pathlib.Path(p).name.startswith("damaged_")]


def check_layers(problems, original, written, suffix="", skip=()):
    names = {pathlib.Path(p).name: p for p in written}
    for index, expected in original.layers.items():
        if index in skip:
            continue
        name = f"Layer{index}{suffix}.psd"
        if name not in names:
            problems.append(f"{name} missing")
            continue
        _, ours = channels_of(names[name])
        if any(e is not None and e != o for e, o in zip(expected, ours)):
            problems.append(f"{name} differs")


def check_merged(problems, original, path, what):
    header, ours = channels_of(path)
    if ours != original.merged:
        problems.append(f"{what}: merged image differs")


def every_file_opens(problems, written):
    for path in written:
        raw = pathlib.Path(path).read_bytes()
        height, width = struct.unpack(">II", raw[14:22])
        if height == 0 or width == 0:
            # Readers refuse an empty canvas; such a file is its header and sections only.
            if len(raw) != 48 + struct.unpack(">I", raw[26:30])[0]:
                problems.append(f"{pathlib.Path(path).name}: an empty image with image data")
            continue
        try:
            header, channels = channels_of(path)
            row = (header.width + 7) // 8 if header.depth == 1 else header.width * header.depth // 8
            if any(len(c) != header.height * row for c in channels):
                problems.append(f"{pathlib.Path(path).name}: image data of the wrong size")
        except Exception as error:  # any failure of the reader is a finding
            problems.append(f"{pathlib.Path(path).name} does not open: {error}")


def scenarios(tessel, original, other):
    data = original.bytes
    rng = random.Random(7)
    junk = bytes(rng.getrandbits(8) for _ in range(1000))

    # The header is destroyed: layers and merged image come through the layer
    # section, read with the properties the user gives.
    zeroed = bytes(26) + data[26:]
    written, keep = recover(tessel, zeroed, original.options())
    problems = []
    check_layers(problems, original, written)
    reaches_image = original.layer_info_length or original.in_block
    if reaches_image and merged_files(written):
        check_merged(problems, original, merged_files(written)[0], "header zeroed")
    elif reaches_image:
        problems.append("header zeroed: no merged image")
    yield "header zeroed", problems

    if original.layer_section >= 512:
        written, keep = recover(tessel, bytes(512) + data[512:], original.options())
        problems = []
        check_layers(problems, original, written)
        if not merged_files(written):
            problems.append("no merged image")
        else:
            check_merged(problems, original, merged_files(written)[0], "first sector zeroed")
        yield "first sector zeroed", problems

    written, keep = recover(tessel, junk + data + junk)
    problems = []
    check_layers(problems, original, written)
    check_merged(problems, original, merged_files(written)[0], "junk around")
    yield "junk before and after", problems

    written, keep = recover(tessel, data + other.bytes)
    problems = []
    check_layers(problems, original, written)
    # The second document's layer files take "_2" where the first's took the name.
    first_wrote_layer0 = 0 in original.layers or (STRICT and 0 in original.empty)
    check_layers(problems, other, written, suffix="_2" if first_wrote_layer0 else "")
    merged = merged_files(written)
    check_merged(problems, original, merged[0], "first document")
    check_merged(problems, other, [m for m in merged if channels_of(m)[0].width == other.header.width][-1],
                 "second document")
    yield "two documents back to back", problems

    for percent in (10, 50, 75, 99):
        written, keep = recover(tessel, data[:len(data) * percent // 100])
        problems = []
        every_file_opens(problems, written)
        yield f"truncated at {percent}%", problems

    # A zeroed sector near the end of the channel data hits the last layers only.
    end_of_layers = original.layer_section + 8 + original.layer_info_length
    sector = (end_of_layers - 1024) // 512 * 512
    damaged = data[:sector] + bytes(512) + data[sector + 512:]
    written, keep = recover(tessel, damaged)
    problems = []
    every_file_opens(problems, written)
    check_merged(problems, original, merged_files(written)[0], "zeroed sector")
    check_layers(problems, original, written, skip=sorted(original.layers)[-2:])
    yield "zeroed sector in the channel data", problems


def main():
    global STRICT
    tessel, corpus = sys.argv[1], pathlib.Path(sys.argv[2])
    STRICT = sys.argv[3:] == ["--strict"]
    if not corpus.is_dir():
        return skip_unless_ci(f"the sample documents' folder {corpus}")
    passed = failed = 0
    other = Original(corpus / "1layer.psd")
    for name in DOCUMENTS + ([] if STRICT else EXTENDED_DOCUMENTS):
        original = Original(corpus / name)
        for scenario, problems in scenarios(tessel, original, other):
            print(f"{name}, {scenario}: {'ok' if not problems else '; '.join(problems)}", flush=True)
            passed += not problems
            failed += bool(problems)
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
