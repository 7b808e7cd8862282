#!/usr/bin/env python3
"""Installs a build into a staging folder (DESTDIR) under a umask that closes
everything to others, and checks the installed copy: every file the program looks
for at run time is in place, every folder the installation made is open to all
for reading, the manual page names the folder of the programs where this
installation put it, the installed program finds its charge helper and
administrator commands beside itself rather than in the build, and no installed
file names the checkout or the build folder.

Usage: staged_install.py BUILD_DIR SOURCE_DIR
"""
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile

build, source = (os.path.realpath(p) for p in sys.argv[1:3])
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, **kwargs)


def installation_check(program, home):
    env = dict(os.environ, HOME=home, QT_QPA_PLATFORM="offscreen")
    return run([program, "--check-installation"], env=env, timeout=120)


def sanitized():
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        return any(line.strip() in ("QUELDA_SANITIZE:BOOL=ON", "QUELDA_SANITIZE:BOOL=TRUE") for line in cache)


# GCC's sanitizers record the name of each source file they instrument as it was
# compiled (a unity build's .cxx among them), and no prefix map reaches those
# names; a sanitized build (the test build) carries them, a package never does.
SOURCE_NAMES = [re.compile(re.escape(folder.encode()) + rb"/[^\0\n]*\.(?:cpp|cxx|cc|c|h|hpp)\0")
                for folder in {build, source}] if sanitized() else []


def checkout_paths_in(path):
    """The checkout and build folders named in the file, in the 8-bit and the
    UTF-16 form Qt's string literals take; debug information is left out, since
    the build keeps it on purpose and a package carries none."""
    with open(path, "rb") as f:
        if f.read(4) != b"\x7fELF":
            return []
    with tempfile.NamedTemporaryFile() as stripped:
        subprocess.run(["objcopy", "--strip-debug", path, stripped.name], check=True)
        data = stripped.read()
    for names in SOURCE_NAMES:
        data = names.sub(b"", data)
    found = []
    for folder in {build, source}:
        for encoding in ("utf-8", "utf-16-le"):
            if folder.encode(encoding) in data:
                found.append(f"{folder} ({encoding})")
    return found


# Outside the build folder: a program that is not installed finds the programs of
# the build folder it lies in, which would hide a missing file here.
with tempfile.TemporaryDirectory() as scratch:
    stage = os.path.join(scratch, "stage")
    home = os.path.join(scratch, "home")
    os.mkdir(home)
    # A prefix other than the configured one (the test build's is /usr/local).
    result = run(["cmake", "--install", build, "--prefix", "/usr"], env=dict(os.environ, DESTDIR=stage),
                 preexec_fn=lambda: os.umask(0o077))
    if not check(result.returncode == 0, "cmake --install failed:\n" + result.stdout + result.stderr):
        print("\n".join(failures))
        sys.exit(1)
    usr = stage + "/usr"
    programs = usr + "/libexec/QueldaToolkit"
    helper = programs + "/com.quelda.toolkit.chargelimit"
    expected = [
        usr + "/bin/QueldaToolkit",
        helper,
        *(programs + "/admin-commands/" + c for c in ("chown", "dscacheutil", "killall", "launchctl", "lsregister", "tccutil")),
    ]
    for program in expected:
        check(os.path.isfile(program) and os.access(program, os.X_OK), f"not an installed program: {program}")
    for data in ("share/applications/com.quelda.toolkit.desktop", "share/metainfo/com.quelda.toolkit.metainfo.xml",
                 "share/icons/hicolor/scalable/apps/com.quelda.toolkit.svg",
                 "share/icons/hicolor/256x256/apps/com.quelda.toolkit.png",
                 "share/doc/quelda-toolkit/copyright", "share/doc/quelda-toolkit/changelog.gz",
                 "share/man/man1/QueldaToolkit.1.gz"):
        check(os.path.isfile(usr + "/" + data), f"not installed: {data}")

    # Other users can run the program whatever the installing umask was.
    for folder, _, _ in os.walk(stage):
        mode = os.lstat(folder).st_mode & 0o7777
        check(mode == 0o755, f"the installation made {folder[len(stage):] or '/'} with mode {mode:o}, not 755")
    with gzip.open(usr + "/share/man/man1/QueldaToolkit.1.gz", "rt", encoding="utf-8") as page:
        check("\n.I /usr/libexec/QueldaToolkit/\n" in page.read(),
              "the manual page does not name /usr/libexec/QueldaToolkit/ as the programs' folder")

    # What menus and software centres read passes their validators.
    for validator in (["desktop-file-validate", usr + "/share/applications/com.quelda.toolkit.desktop"],
                      ["appstreamcli", "validate", "--no-net", usr + "/share/metainfo/com.quelda.toolkit.metainfo.xml"]):
        result = run(validator)
        check(result.returncode == 0, " ".join(validator) + ":\n" + result.stdout + result.stderr)

    # The staging folder lies under /tmp, which others may write, so the installed
    # program may answer 2 (found, but administrator steps would refuse); never 1.
    result = installation_check(usr + "/bin/QueldaToolkit", home)
    report = result.stdout + result.stderr
    check(result.returncode in (0, 2), f"the installed program did not find its programs ({result.returncode}):\n{report}")
    check(helper in result.stdout and build not in result.stdout,
          f"the installed program looked elsewhere than {programs}:\n{report}")

    # Without its helper the installed copy says so; it does not fall back on the build's.
    os.rename(helper, helper + ".away")
    result = installation_check(usr + "/bin/QueldaToolkit", home)
    check(result.returncode == 1 and helper in result.stdout,
          f"a missing helper went unnoticed ({result.returncode}):\n{result.stdout}{result.stderr}")
    os.rename(helper + ".away", helper)

    for folder, _, files in os.walk(stage):
        for name in files:
            path = os.path.join(folder, name)
            if not os.path.islink(path):
                found = checkout_paths_in(path)
                check(not found, f"{path[len(stage):]} names {', '.join(found)}")
    shutil.rmtree(stage)

if failures:
    print("\n\n".join(failures))
    sys.exit(1)
print("the installed copy checked")
