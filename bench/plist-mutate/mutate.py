#!/usr/bin/env python3
"""Writes mutated property lists into a folder: usage mutate.py FOLDER COUNT SEED.

Seeds are ordinary binary and XML property lists (an application's Info.plist, a
preferences file with shared values, inputs of about 1 MB near the reader's bounds) and
hostile ones (the shared-reference ladder, deep nesting, U+0000 in strings and keys).
Binary mutations follow the format: bit flips, truncations, offset-table entries, trailer
fields and length fields; XML mutations insert, repeat and cut markup.
"""
import datetime
import os
import plistlib
import random
import struct
import sys


def binary(objects, ref_size=1):
    """A binary property list of encoded objects, the first at the top."""
    out = bytearray(b"bplist00")
    offsets = []
    for o in objects:
        offsets.append(len(out))
        out += o
    table = len(out)
    offset_size = 1 if table < 0x100 else 2 if table < 0x10000 else 4
    for off in offsets:
        out += off.to_bytes(offset_size, "big")
    out += bytes(6) + bytes([offset_size, ref_size])
    out += struct.pack(">QQQ", len(objects), 0, table)
    return bytes(out)


def length(marker, n):
    return bytes([marker | n]) if n < 15 else bytes([marker | 15, 0x13]) + n.to_bytes(8, "big")


def refs(indexes, ref_size):
    return b"".join(i.to_bytes(ref_size, "big") for i in indexes)


def array(items, ref_size=1):
    return length(0xA0, len(items)) + refs(items, ref_size)


def dictionary(keys, values, ref_size=1):
    return length(0xD0, len(keys)) + refs(keys, ref_size) + refs(values, ref_size)


def utf16(units):
    return length(0x60, len(units) // 2) + units


def seeds():
    info = {
        "CFBundleIdentifier": "com.example.editor",
        "CFBundleName": "Éditeur 编辑器",
        "CFBundleShortVersionString": "2.4.1",
        "LSMinimumSystemVersion": "11.0",
        "CFBundleDocumentTypes": [
            {"CFBundleTypeExtensions": ["txt", "md"], "CFBundleTypeRole": "Editor", "LSHandlerRank": "Owner"},
            {"CFBundleTypeExtensions": ["rtf"], "CFBundleTypeRole": "Viewer"},
        ],
        "NSHighResolutionCapable": True,
        "Build": 2041,
        "Ratio": 0.75,
        "Signed": datetime.datetime(2024, 3, 1, 12, 0, 0),
        "Icon": bytes(range(64)),
        "Nested": {"a": {"b": {"c": [1, 2, {"d": [True, False]}]}}},
    }
    prefs = {f"Recent{i}": {"path": "/Users/me/Documents", "open": True, "count": i % 7} for i in range(60)}
    yield "info.bin", plistlib.dumps(info, fmt=plistlib.FMT_BINARY)
    yield "info.xml", plistlib.dumps(info, fmt=plistlib.FMT_XML)
    yield "prefs.bin", plistlib.dumps(prefs, fmt=plistlib.FMT_BINARY)
    yield "prefs.xml", plistlib.dumps(prefs, fmt=plistlib.FMT_XML)
    yield "keyed.bin", plistlib.dumps({"$objects": [plistlib.UID(1), "x"], "$top": {"root": plistlib.UID(1)}},
                                      fmt=plistlib.FMT_BINARY)
    # Up to 1 MB each, just under the object bound: distinct keys, repeated keys, integers.
    yield "wide-dict.xml", b"<plist><dict>" + b"".join(b"<key>%08x-a-longer-key-name</key><true/>" % i
                                                      for i in range(24990)) + b"</dict></plist>"
    yield "repeated-keys.xml", b"<plist><dict>" + b"".join(b"<key>%08x-a-longer-key-name</key><true/>" % (i % 12000)
                                                          for i in range(24990)) + b"</dict></plist>"
    yield "wide-array.bin", plistlib.dumps([i * 7919 for i in range(49990)], fmt=plistlib.FMT_BINARY)
    yield "long-strings.bin", plistlib.dumps(["%05d" % i * 40 for i in range(5000)], fmt=plistlib.FMT_BINARY)
    # Hostile: each level names the next twice; nesting far past the depth bound; U+0000.
    yield "ladder.bin", binary([array([i + 1, i + 1]) for i in range(22)] + [b"\x09"])
    yield "shared-string.bin", binary([array([i + 1, i + 1]) for i in range(8)] + [length(0x50, 31000) + b"s" * 31000])
    yield "ladder-string.bin", binary([array([i + 1, i + 1]) for i in range(12)] + [length(0x50, 60000) + b"x" * 60000])
    yield "deep.bin", binary([array([i + 1], 4) for i in range(90000)] + [b"\x09"], 4)
    yield "deep.xml", b"<plist>" + b"<array>" * 100000 + b"</array>" * 100000 + b"</plist>"
    yield "nul-string.bin", binary([utf16(b"\x00a\x00\x00\x00b")])
    yield "nul-key.bin", binary([dictionary([1], [2]), utf16(b"\x00a\x00\x00\x00b"), b"\x51v"])
    yield "nul.xml", b"<plist><dict><key>a\x00b</key><string>c\x00d</string></dict></plist>"


def mutate_binary(data, rng):
    b = bytearray(data)
    if len(b) < 41:
        return bytes(b)
    trailer = len(b) - 32
    offset_size = b[trailer + 6]
    count, top, table = struct.unpack(">QQQ", b[trailer + 8:trailer + 32])
    kind = rng.randrange(7)
    if kind == 0:  # bit flips
        for _ in range(rng.randint(1, 8)):
            i = rng.randrange(len(b))
            b[i] ^= 1 << rng.randrange(8)
    elif kind == 1:  # truncation
        del b[rng.randrange(len(b)):]
    elif kind == 2 and 1 <= offset_size <= 8 and count and table + count * offset_size <= trailer:  # offset table
        entry = table + rng.randrange(count) * offset_size
        value = rng.choice([0, 7, 8, table - 1, table, trailer, rng.randrange(1 << (8 * offset_size))])
        b[entry:entry + offset_size] = (value % (1 << (8 * offset_size))).to_bytes(offset_size, "big")
    elif kind == 3:  # trailer fields
        field = rng.choice([6, 7, 8, 16, 24])
        width = 1 if field < 8 else 8
        old = int.from_bytes(b[trailer + field:trailer + field + width], "big")
        value = rng.choice([0, 1, 3, 9, 16, 255, old - 1, old + 1, old * 2, (1 << 64) - 1, rng.getrandbits(64)])
        b[trailer + field:trailer + field + width] = (value % (1 << (8 * width))).to_bytes(width, "big")
    elif kind == 4:  # length fields: a marker's low half, or the integer after 0x?F
        spots = [i for i in range(8, min(trailer, table)) if b[i] >> 4 in (0x4, 0x5, 0x6, 0xA, 0xD)]
        if spots:
            i = rng.choice(spots)
            if b[i] & 0x0F == 0x0F and i + 1 < trailer:
                b[i + 1] = rng.choice([0x10, 0x11, 0x12, 0x13, 0x14, 0x17, 0x20])
                for j in range(i + 2, min(i + 10, trailer)):
                    b[j] = rng.choice([0x00, 0x7F, 0xFF, rng.randrange(256)])
            else:
                b[i] = (b[i] & 0xF0) | rng.randrange(16)
    elif kind == 5:  # references: point one at the top, at itself, or past the table
        if min(table, trailer) > 9:
            i = rng.randrange(9, min(table, trailer))
            b[i] = rng.choice([0, top % 256, count % 256, (count + 1) % 256, 255])
    else:  # a copied or removed span
        i, j = sorted(rng.randrange(len(b)) for _ in range(2))
        if rng.random() < 0.5:
            b[i:i] = b[i:j][:4096]
        else:
            del b[i:j]
    return bytes(b)


XML_BITS = [b"<array>", b"</array>", b"<dict>", b"</dict>", b"<key>k</key>", b"<true/>", b"<string>",
            b"</string>", b"<!--", b"-->", b"<![CDATA[", b"]]>", b"&#0;", b"&lt;", b"&", b"\x00", b"\"", b"'",
            b"<data>AAAA</data>", b"<date>2024-01-01T00:00:00Z</date>", b"<integer>-99999999999999999999</integer>",
            b"<real>1e309</real>", b"<?x?>", b"<!DOCTYPE a [<!ENTITY e 'x'>]>", b"&e;"]


def mutate_xml(data, rng):
    b = bytearray(data)
    kind = rng.randrange(5)
    i = rng.randrange(len(b) + 1)
    if kind == 0:  # inserted markup, sometimes repeated
        b[i:i] = rng.choice(XML_BITS) * rng.choice([1, 1, 2, 50, 5000])
    elif kind == 1:  # truncation
        del b[i:]
    elif kind == 2:  # bit flips
        for _ in range(rng.randint(1, 8)):
            if b:
                j = rng.randrange(len(b))
                b[j] ^= 1 << rng.randrange(8)
    elif kind == 3:  # a copied span
        j = min(len(b), i + rng.randrange(1, 2048))
        b[i:i] = b[i:j] * rng.choice([1, 2, 20])
    else:  # a removed span
        del b[i:i + rng.randrange(1, 256)]
    return bytes(b)


def main():
    folder, count, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    rng = random.Random(seed)
    os.makedirs(folder, exist_ok=True)
    pool = list(seeds())
    for name, data in pool:
        with open(os.path.join(folder, "seed-" + name), "wb") as f:
            f.write(data)
    for n in range(count):
        name, data = pool[n % len(pool)]
        mutate = mutate_binary if data.startswith(b"bplist00") else mutate_xml
        # Mutations stack now and then, as several faults in one file.
        for _ in range(1 if rng.random() < 0.8 else rng.randint(2, 4)):
            data = mutate(data, rng)
        with open(os.path.join(folder, "%05d-%s" % (n, name)), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
