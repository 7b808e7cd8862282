#!/usr/bin/env python3
"""Fills a folder with a home as a person has lived in it for a while: documents,
pictures (screenshots among them, some near copies), downloads with a few large
files, music, a browser's cache, a package manager's cache, thumbnails, settings
folders of programs, desktop entries and icons of their own, and a trash. About
3,500 files, the same ones on every run (a fixed seed), so a figure taken with
it can be compared with one taken earlier.

Usage: lived_in_home.py HOME
"""
import os
import random
import struct
import sys
import zlib

rng = random.Random(61)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def noise(size):
    return rng.randbytes(size)


def text(lines):
    words = ["meeting", "budget", "draft", "notes", "plan", "review", "项目", "报告", "总结", "预算", "会议"]
    return "\n".join(" ".join(rng.choice(words) for _ in range(rng.randint(4, 12))) for _ in range(lines)).encode()


def png(width, height, colour):
    """A real PNG of one colour with a little noise, so pictures decode and differ."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            jitter = rng.randint(-6, 6)
            rows.extend(max(0, min(255, c + jitter)) for c in colour)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))


def colour():
    return tuple(rng.randint(0, 255) for _ in range(3))


def stamp(path, year):
    """Dates spread over the years a home has been used."""
    when = rng.uniform(0, 365 * 86400) + (year - 1970) * 365.25 * 86400
    os.utime(path, (when, when))


def main(home):
    files = 0

    def put(rel, data, year=None):
        nonlocal files
        path = os.path.join(home, rel)
        write(path, data)
        if year:
            stamp(path, year)
        files += 1

    # Documents: projects with nested folders.
    for p in range(30):
        for f in range(12):
            ext = rng.choice(["txt", "md", "docx", "xlsx", "pdf", "odt"])
            sub = rng.choice(["", "drafts/", "2023/", "2024/archive/"])
            data = text(rng.randint(5, 80)) if ext in ("txt", "md") else noise(rng.randint(2_000, 120_000))
            put(f"Documents/project-{p:02d}/{sub}file-{f:02d}.{ext}", data, rng.choice([2022, 2023, 2024]))

    # Pictures: photos in albums, screenshots, and bursts of near copies.
    for a in range(8):
        for i in range(35):
            put(f"Pictures/album-{a}/IMG_{a:02d}{i:03d}.png", png(rng.randint(24, 64), rng.randint(24, 64), colour()),
                rng.choice([2023, 2024]))
    for i in range(60):
        put(f"Pictures/Screenshots/Screenshot {2024 if i < 40 else 2025}-0{i % 9 + 1}-1{i % 8} 10.{i:02d}.11.png",
            png(48, 30, colour()), 2024 if i < 40 else 2025)
    for b in range(20):
        base = colour()
        for i in range(4):
            put(f"Pictures/bursts/burst-{b:02d}-{i}.png", png(40, 40, base), 2024)
    for i in range(30):
        put(f"Desktop/Screenshot 2025-03-{i % 28 + 1:02d} at 09.{i:02d}.00.png", png(40, 26, colour()), 2025)
    for i in range(15):
        put(f"Desktop/note-{i}.txt", text(10))

    # Downloads: installers, archives, papers; a few large files, most of them
    # sparse so the bench does not fill the disk, one written out.
    for i in range(150):
        ext = rng.choice(["zip", "deb", "pdf", "tar.gz", "dmg", "iso.part", "png"])
        put(f"Downloads/download-{i:03d}.{ext}", noise(rng.randint(1_000, 400_000)), rng.choice([2023, 2024, 2025]))
    for name, size in (("ubuntu-24.04-desktop-amd64.iso", 5_900_000_000), ("backup-2023.tar", 2_100_000_000),
                       ("movie.mkv", 1_400_000_000)):
        path = os.path.join(home, "Downloads", name)
        with open(path, "wb") as f:
            f.truncate(size)
        files += 1
    put("Downloads/dataset.bin", noise(48_000_000))

    for i in range(80):
        put(f"Music/Artist {i % 8}/Album {i % 3}/track-{i:02d}.mp3", noise(rng.randint(50_000, 300_000)))
    for i in range(6):
        put(f"Videos/clip-{i}.mp4", noise(rng.randint(500_000, 3_000_000)))

    # A browser's profile and its cache, a second browser's cache.
    for i in range(1000):
        put(f".cache/mozilla/firefox/x1y2z3.default-release/cache2/entries/{rng.getrandbits(160):040X}",
            noise(rng.randint(200, 30_000)))
    for i in range(400):
        put(f".cache/chromium/Default/Cache/Cache_Data/{rng.getrandbits(64):016x}_0", noise(rng.randint(200, 20_000)))
    for i in range(120):
        put(f".mozilla/firefox/x1y2z3.default-release/storage/default/site-{i:03d}/ls/data.sqlite",
            noise(rng.randint(1_000, 40_000)))
    for name in ("places.sqlite", "cookies.sqlite", "prefs.js", "sessionstore.jsonlz4", "favicons.sqlite"):
        put(f".mozilla/firefox/x1y2z3.default-release/{name}", noise(rng.randint(10_000, 2_000_000)))

    # Caches and data of tools.
    for i in range(250):
        put(f".cache/pip/http/{i % 16:x}/{i % 7:x}/{rng.getrandbits(96):024x}", noise(rng.randint(500, 60_000)))
    for i in range(200):
        put(f".npm/_cacache/content-v2/sha512/{i % 16:02x}/{rng.getrandbits(128):032x}", noise(rng.randint(500, 80_000)))
    for i in range(150):
        put(f".cache/thumbnails/normal/{rng.getrandbits(128):032x}.png", png(32, 32, colour()))
    for i in range(120):
        put(f".vscode/extensions/ext-{i % 12}/out/module-{i}.js", text(rng.randint(10, 200)))
    for i in range(40):
        put(f".cargo/registry/cache/index/crate-{i}.crate", noise(rng.randint(2_000, 90_000)))

    # Settings of programs, desktop entries and icons installed for the user.
    for app in ("gtk-3.0", "pulse", "libreoffice", "Code", "dconf", "htop", "vlc", "gimp", "transmission", "evince",
                "nautilus", "xfce4", "autostart", "fontconfig", "mimeapps"):
        for i in range(rng.randint(3, 9)):
            put(f".config/{app}/settings-{i}.conf", text(rng.randint(3, 30)))
    for i in range(12):
        put(f".local/share/applications/user-app-{i}.desktop",
            f"[Desktop Entry]\nType=Application\nName=User App {i}\nExec=/usr/bin/true\nIcon=user-app-{i}\n".encode())
        put(f".local/share/icons/hicolor/48x48/apps/user-app-{i}.png", png(48, 48, colour()))
    for i in range(30):
        put(f".local/share/recently-used/item-{i}", text(2))
    put(".local/share/recently-used.xbel", text(200))

    # A trash with what was thrown away, each with its information file.
    for i in range(25):
        put(f".local/share/Trash/files/old-{i}.txt", text(20))
        put(f".local/share/Trash/info/old-{i}.txt.trashinfo",
            f"[Trash Info]\nPath={home}/Documents/old-{i}.txt\nDeletionDate=2025-01-0{i % 9 + 1}T10:00:00\n".encode())

    for name in (".bashrc", ".profile", ".bash_history", ".gitconfig", ".viminfo", ".lesshst", ".wget-hsts"):
        put(name, text(rng.randint(5, 300)))
    for name in ("id_ed25519.pub", "known_hosts", "config"):
        put(f".ssh/{name}", text(3))
    os.chmod(os.path.join(home, ".ssh"), 0o700)
    return files


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    print(main(sys.argv[1]), file=sys.stderr)
