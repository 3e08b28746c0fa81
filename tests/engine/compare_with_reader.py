#!/usr/bin/python3
"""Recovers every document of the sample corpus with the tessel command and
checks each file written against an independent PSD reader (psd-tools):
every file opens, the merged image's pixels equal the reader's decoding of
the original, and so do each layer's channels (user masks, ids -2 and -3,
have their own rectangle and are not compared) and each transparency file.

By default the command runs with extended recovery: the layers of 16- and
32-bit documents (kept in "Lr16"/"Lr32" blocks, mostly ZIP-compressed) are
compared too, empty layers must not be written, and merged images end in
.psd. With --strict the classic recovery runs: empty layers are written, and
the layers of those blocks are not reached.

usage: compare_with_reader.py TESSEL CORPUS_DIR [--strict]
Exits 77 (skipped) when the corpus folder is absent; fails instead when CI is set."""
import pathlib
import subprocess
import sys
import tempfile

from psd_tools import PSDImage
from psd_tools.constants import Tag

from ci_rules import skip_unless_ci

USER_MASK_IDS = (-2, -3)


def channels_of(path):
    """The decoded image data of a file, one bytes object per channel."""
    record = PSDImage.open(path)._record
    return record.header, list(record.image_data.get_data(record.header))


def layer_info_of(record, strict):
    """The layer records and channel data that the recovery should reach."""
    information = record.layer_and_mask_information
    blocks = information.tagged_blocks
    if not strict and blocks is not None:
        for tag in (Tag.LAYER_16, Tag.LAYER_32):
            if tag in blocks:
                return blocks.get_data(tag)
    return information.layer_info


def check_document(tessel, source, out_dir, strict):
    problems = []
    result = subprocess.run([tessel, "repair", "--quiet", *(["--strict"] if strict else []), "-o", out_dir,
                             str(source)], capture_output=True, text=True)
    if result.returncode != 0:
        return [f"tessel exited {result.returncode}: {result.stderr.strip()}"]
    written = result.stdout.split()
    original = PSDImage.open(source)._record
    header = original.header

    merged = [p for p in written if pathlib.Path(p).name.startswith(source.stem + "_")]
    # The header leads to the merged image only when the colour mode data fits
    # the mode: a palette, duotone data, or nothing for every other mode.
    color_mode_length = len(original.color_mode_data.value or b"")
    header_leads_to_image = header.color_mode in (2,) or \
        (color_mode_length != 0 if header.color_mode == 8 else color_mode_length == 0)
    if not merged:
        if header_leads_to_image:
            problems.append("no merged image written")
    else:
        if not strict and not merged[0].endswith(".psd"):
            problems.append(f"merged image named {merged[0]}")
        ours_header, ours = channels_of(merged[0])
        if (ours_header.channels, ours_header.height, ours_header.width, ours_header.depth) != \
                (header.channels, header.height, header.width, header.depth):
            problems.append(f"merged image header {ours_header}")
        if ours != list(original.image_data.get_data(header)):
            problems.append("merged image pixels differ")

    layer_info = layer_info_of(original, strict)
    if layer_info is None or not layer_info.layer_records:
        return problems
    for index, (layer, channel_data) in enumerate(zip(layer_info.layer_records, layer_info.channel_image_data)):
        height, width = layer.bottom - layer.top, layer.right - layer.left
        if not (0 <= height <= 300000 and 0 <= width <= 300000):
            continue
        layer_path = pathlib.Path(out_dir) / f"Layer{index}.psd"
        if not strict and (height == 0 or width == 0):
            if str(layer_path) in written:
                problems.append(f"empty {layer_path.name} written")
            continue
        if str(layer_path) not in written:
            problems.append(f"{layer_path.name} not written")
            continue
        ids = [info.id for info in layer.channel_info]
        if height == 0 or width == 0:
            continue  # an empty layer: nothing to compare, and readers refuse a 0-pixel canvas
        expected = {i: data.get_data(width, height, header.depth)
                    for i, data in enumerate(channel_data) if ids[i] not in USER_MASK_IDS}
        order = [i for i in range(len(ids)) if ids[i] >= 0] + [i for i in range(len(ids)) if ids[i] < 0]
        _, ours = channels_of(layer_path)
        for position, i in enumerate(order):
            if ids[i] not in USER_MASK_IDS and ours[position] != expected[i]:
                problems.append(f"{layer_path.name}: channel {ids[i]} differs")
        if -1 in ids:
            _, mask = channels_of(pathlib.Path(out_dir) / f"Layer{index}_mask.psd")
            if mask != [expected[ids.index(-1)]] * 3:
                problems.append(f"Layer{index}_mask.psd differs from channel -1")
    return problems


def main():
    tessel, corpus = sys.argv[1], pathlib.Path(sys.argv[2])
    strict = sys.argv[3:] == ["--strict"]
    if not corpus.is_dir():
        return skip_unless_ci(f"the sample documents' folder {corpus}")
    failures = 0
    documents = sorted(corpus.glob("*.psd"))
    for source in documents:
        with tempfile.TemporaryDirectory() as out_dir:
            problems = check_document(tessel, source, out_dir, strict)
        print(f"{source.name}: {'ok' if not problems else '; '.join(problems)}", flush=True)
        failures += bool(problems)
    print(f"{len(documents) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
