#!/usr/bin/python3
"""Large documents (version 2 of the file header, PSB) made by an independent
writer and reader (psd-tools): each is recovered with the tessel command
intact, with its header destroyed (with the properties given and without:
then they come from the data), embedded in other bytes and truncated, and
every file written must open in the reader and hold the original's pixels as
the reader decodes them. Images wider or taller than 30000 pixels must come
out as version 2 files named .psb, the others as .psd. The classic recovery
(--strict) must write nothing for them, as before.

usage: large_documents.py TESSEL"""
import pathlib
import random
import subprocess
import sys
import tempfile

from psd_tools import PSDImage
from psd_tools.constants import ColorMode, Compression
from psd_tools.psd import PSD
from psd_tools.psd.color_mode_data import ColorModeData
from psd_tools.psd.header import FileHeader
from psd_tools.psd.image_data import ImageData
from psd_tools.psd.image_resources import ImageResources
from psd_tools.psd.layer_and_mask import (ChannelData, ChannelDataList, ChannelImageData, ChannelInfo,
                                          LayerAndMaskInformation, LayerInfo, LayerRecord, LayerRecords)

VERSION_1_MAX_SIDE = 30000


def pattern(count, seed):
    """Samples with runs, so that RLE has something to pack."""
    rng = random.Random(seed)
    out = bytearray()
    while len(out) < count:
        out += bytes([rng.randrange(256)]) * rng.randrange(1, 9)
    return bytes(out[:count])


def build(width, height, layers):
    """A version 2 RGB document; `layers` are (top, left, bottom, right, channel ids, compression)."""
    header = FileHeader(version=2, channels=3, height=height, width=width, depth=8, color_mode=ColorMode.RGB)
    records, data = [], []
    for index, (top, left, bottom, right, ids, compression) in enumerate(layers):
        channels, infos = [], []
        for channel_id in ids:
            channel = ChannelData(compression=compression)
            channel.set_data(pattern((right - left) * (bottom - top), 10 * index + channel_id + 3), right - left,
                             bottom - top, 8, 2)
            channels.append(channel)
            infos.append(ChannelInfo(id=channel_id, length=channel._length))
        records.append(LayerRecord(top=top, left=left, bottom=bottom, right=right, channel_info=infos,
                                   name=f"Layer {index}"))
        data.append(ChannelDataList(channels))
    info = LayerInfo(layer_count=len(records), layer_records=LayerRecords(records),
                     channel_image_data=ChannelImageData(data))
    image = ImageData(compression=Compression.RLE)
    image.set_data([pattern(width * height, 100 + c) for c in range(3)], header)
    document = PSD(header=header, color_mode_data=ColorModeData(), image_resources=ImageResources(),
                   layer_and_mask_information=LayerAndMaskInformation(layer_info=info), image_data=image)
    with tempfile.TemporaryFile() as file:
        document.write(file)
        file.seek(0)
        return file.read()


DOCUMENTS = {
    "wider than version 1 allows": (30010, 3, [(0, 2, 2, 30005, [-1, 0, 1, 2], Compression.RLE),
                                                (1, 0, 3, 5, [0, 1, 2], Compression.RAW)]),
    "within version 1's limits": (40, 20, [(2, 3, 12, 30, [0, 1, 2, -1], Compression.RLE),
                                             (0, 0, 20, 40, [0, 1, 2], Compression.RAW)]),
}


class Original:
    """What the reader decodes from the intact document."""

    def __init__(self, data):
        self.bytes = data
        with tempfile.NamedTemporaryFile(suffix=".psb") as file:
            file.write(data)
            file.flush()
            record = PSDImage.open(file.name)._record
        self.header = record.header
        self.merged = list(record.image_data.get_data(record.header))
        self.layers = {}
        info = record.layer_and_mask_information.layer_info
        for index, (layer, channels) in enumerate(zip(info.layer_records, info.channel_image_data)):
            height, width = layer.bottom - layer.top, layer.right - layer.left
            ids = [c.id for c in layer.channel_info]
            order = [i for i in range(len(ids)) if ids[i] >= 0] + [i for i in range(len(ids)) if ids[i] < 0]
            decoded = [channels[i].get_data(width, height, 8, 2) for i in order]
            mask = channels[ids.index(-1)].get_data(width, height, 8, 2) if -1 in ids else None
            self.layers[index] = (height, width, decoded, mask)

    def options(self):
        h = self.header
        return ["--channels", str(h.channels), "--rows", str(h.height), "--columns", str(h.width),
                "--depth", str(h.depth), "--mode", str(int(h.color_mode))]


def extension_for(height, width):
    return ".psb" if max(height, width) > VERSION_1_MAX_SIDE else ".psd"


def decoded(path):
    record = PSDImage.open(path)._record
    return record.header, list(record.image_data.get_data(record.header))


def recover(tessel, data, options=(), strict=False):
    folder = tempfile.TemporaryDirectory()
    source = pathlib.Path(folder.name) / "damaged.psb"
    source.write_bytes(data)
    out = pathlib.Path(folder.name) / "out"
    result = subprocess.run([tessel, "repair", "--quiet", *(["--strict"] if strict else []), "-o", str(out),
                             *options, str(source)], capture_output=True, text=True, timeout=300)
    if result.returncode not in (0, 1) or "Error" in result.stderr:
        raise AssertionError(f"tessel failed ({result.returncode}): {result.stderr}")
    return [pathlib.Path(p) for p in result.stdout.split()], folder


def check(original, written, whole_merged=True):
    """Every file written opens, has the right format and holds the original's pixels."""
    problems = []
    names = {p.name: p for p in written}
    for index, (height, width, channels, mask) in original.layers.items():
        extension = extension_for(height, width)
        name = f"Layer{index}{extension}"
        if name not in names:
            problems.append(f"{name} missing")
            continue
        header, ours = decoded(names[name])
        if header.version != (2 if extension == ".psb" else 1) or ours != channels:
            problems.append(f"{name} differs")
        if mask is not None:
            mask_name = f"Layer{index}_mask{extension}"
            if mask_name not in names or decoded(names[mask_name])[1] != [mask] * 3:
                problems.append(f"{mask_name} missing or different")
    merged = [p for p in written if p.name.startswith("damaged_")]
    extension = extension_for(original.header.height, original.header.width)
    if len(merged) != 1 or merged[0].suffix != extension:
        problems.append(f"merged images {[p.name for p in merged]}, expected one {extension}")
    else:
        header, ours = decoded(merged[0])
        if (header.version, header.width, header.height) != \
                (2 if extension == ".psb" else 1, original.header.width, original.header.height):
            problems.append(f"merged image header {header}")
        compared = ours if whole_merged else ours[:-1]
        if compared != original.merged[:len(compared)]:
            problems.append("merged image differs")
    return problems


def scenarios(tessel, original):
    data = original.bytes
    junk = random.Random(7).randbytes(5000)
    written, keep = recover(tessel, data)
    yield "intact", check(original, written)
    written, keep = recover(tessel, bytes(26) + data[26:], original.options())
    yield "header destroyed", check(original, written)
    written, keep = recover(tessel, bytes(26) + data[26:])
    yield "header destroyed, properties from the data", check(original, written)
    written, keep = recover(tessel, junk + data + junk)
    yield "embedded in other bytes", check(original, written)
    # Cut in the last channel of the merged image: the rest is whole.
    written, keep = recover(tessel, data[:-5])
    yield "truncated", check(original, written, whole_merged=False)
    written, keep = recover(tessel, data, strict=True)
    yield "classic recovery", [f"wrote {[p.name for p in written]}"] if written else []


def main():
    tessel = sys.argv[1]
    passed = failed = 0
    for name, (width, height, layers) in DOCUMENTS.items():
        original = Original(build(width, height, layers))
        for scenario, problems in scenarios(tessel, original):
            print(f"{name}, {scenario}: {'ok' if not problems else '; '.join(problems)}", flush=True)
            passed += not problems
            failed += bool(problems)
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
