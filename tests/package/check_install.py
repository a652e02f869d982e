# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks what the install rules and the Debian package put on a system.

    check_install.py tree --build DIR --app-id ID --version V
        installs the build folder with `cmake --install` into a temporary
        prefix and checks the files there;
    check_install.py deb --deb-dir DIR --app-id ID --version V
        checks the package in DIR: its control fields, its files (unpacked
        with dpkg-deb), that apt can install it here (simulated) and that dpkg
        installs and purges it in a scratch root without leaving a file;
    check_install.py lintian --deb-dir DIR
        runs lintian --pedantic on the package: no tag at all (errors,
        warnings, information or pedantic), but for the package's own
        reasoned overrides.

The desktop entry and the AppStream metadata are checked with
desktop-file-validate and appstreamcli (no network) where they are installed.
Nothing is installed on the system itself.
"""

import argparse
import configparser
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

TOOLS = {
    "cmake": "cmake", "dpkg-deb": "dpkg-deb", "dpkg": "dpkg", "apt-get": "apt",
    "desktop-file-validate": "desktop-file-utils", "appstreamcli": "appstream",
    "lintian": "lintian", "readelf": "binutils",
}


class Checks:
    def __init__(self):
        self.failures = []

    def expect(self, ok, message):
        if not ok:
            self.failures.append(message)
        return ok

    def run(self, args, **kw):
        """Runs a tool; its output is returned, a missing tool is a failure."""
        if shutil.which(args[0]) is None:
            self.failures.append(f"{args[0]} is missing (Debian package {TOOLS.get(args[0], '?')}; "
                                 "scripts/install-deps installs it)")
            return None
        return subprocess.run(args, capture_output=True, text=True, timeout=120, **kw)

    def finish(self, what):
        for f in self.failures:
            print("FAIL: " + f, file=sys.stderr)
        if not self.failures:
            print(f"{what}: all checks hold")
        return 1 if self.failures else 0


def expected_files(app_id):
    """Every file an install puts under its prefix, and its mode."""
    files = {"bin/orvalis": 0o755}
    for rel in (f"share/applications/{app_id}.desktop",
                f"share/metainfo/{app_id}.metainfo.xml",
                f"share/icons/hicolor/scalable/apps/{app_id}.svg",
                f"share/icons/hicolor/48x48/apps/{app_id}.png",
                f"share/icons/hicolor/256x256/apps/{app_id}.png",
                "share/doc/orvalis/copyright",
                "share/doc/orvalis/changelog.gz",
                "share/man/man1/orvalis.1.gz"):
        files[rel] = 0o644
    return files


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def check_tree(c, prefix, app_id, version):
    """The installed files under `prefix` (/usr of a package, or an install prefix)."""
    found = {}
    for top, _, names in os.walk(prefix):
        for name in names:
            path = os.path.join(top, name)
            found[os.path.relpath(path, prefix)] = os.lstat(path).st_mode & 0o7777
    wanted = expected_files(app_id)
    c.expect(set(found) == set(wanted),
             f"installed files differ: missing {sorted(set(wanted) - set(found))}, "
             f"not expected {sorted(set(found) - set(wanted))}")
    for rel, mode in sorted(wanted.items()):
        if rel in found:
            c.expect(found[rel] == mode, f"{rel} has mode {found[rel]:o}, expected {mode:o}")
    if set(wanted) - set(found):
        return

    desktop = os.path.join(prefix, f"share/applications/{app_id}.desktop")
    r = c.run(["desktop-file-validate", desktop])
    if r is not None:
        c.expect(r.returncode == 0 and not (r.stdout + r.stderr).strip(),
                 f"desktop-file-validate: {r.stdout}{r.stderr}")
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(desktop, encoding="utf-8")
    d = entry["Desktop Entry"]
    for key, value in (("Name", "Orvalis Multi-IP"), ("Exec", "orvalis"), ("Icon", app_id),
                       ("Categories", "Network;Monitor;Qt;"), ("Type", "Application")):
        c.expect(d.get(key) == value, f"desktop entry: {key}={d.get(key)!r}, expected {value!r}")
    c.expect(bool(d.get("Comment")), "desktop entry: no Comment")

    metainfo = os.path.join(prefix, f"share/metainfo/{app_id}.metainfo.xml")
    r = c.run(["appstreamcli", "validate", "--no-net", "--no-color", metainfo])
    if r is not None:
        c.expect(r.returncode == 0, f"appstreamcli validate: {r.stdout}{r.stderr}")
    root = ET.parse(metainfo).getroot()
    c.expect(root.findtext("id") == app_id, f"metainfo id {root.findtext('id')!r}")
    c.expect(root.findtext("launchable") == f"{app_id}.desktop",
             f"metainfo launchable {root.findtext('launchable')!r}")
    releases = [r.get("version") for r in root.iter("release")]
    c.expect(releases[:1] == [version], f"metainfo's latest release {releases[:1]}, "
                                        f"project version {version}")
    c.expect(root.find("content_rating") is not None, "metainfo: no content rating")
    c.expect(root.findtext("project_license") == "GPL-3.0-or-later",
             f"metainfo project_license {root.findtext('project_license')!r}")
    # No homepage or screenshot URL until there is a published place for them.
    c.expect(not root.findall(".//url") and not root.findall(".//screenshot"),
             "metainfo: a URL or screenshot without a published location")

    for size in (48, 256):
        png = os.path.join(prefix, f"share/icons/hicolor/{size}x{size}/apps/{app_id}.png")
        c.expect(png_size(png) == (size, size), f"{png}: size {png_size(png)}, expected {size}")
    svg = ET.parse(os.path.join(prefix, f"share/icons/hicolor/scalable/apps/{app_id}.svg"))
    c.expect(svg.getroot().tag == "{http://www.w3.org/2000/svg}svg", "the icon is not an SVG")


def find_deb(c, deb_dir):
    debs = glob.glob(os.path.join(deb_dir, "orvalis_*.deb"))
    c.expect(len(debs) == 1, f"expected one orvalis_*.deb in {deb_dir}, found {debs}")
    return debs[0] if len(debs) == 1 else None


def check_deb(c, deb, app_id, version):
    r = c.run(["dpkg-deb", "-f", deb])
    if r is None:
        return
    fields = {}
    for line in r.stdout.splitlines():
        m = re.match(r"^([A-Za-z-]+): ?(.*)$", line)
        if m:
            fields[m.group(1)] = m.group(2)
    c.expect(fields.get("Package") == "orvalis", f"Package: {fields.get('Package')!r}")
    c.expect(fields.get("Version") == version, f"Version: {fields.get('Version')!r}")
    c.expect(re.match(r"^.+ <[^@ ]+@[^@ ]+>$", fields.get("Maintainer", "")) is not None,
             f"Maintainer: {fields.get('Maintainer')!r}")
    c.expect(bool(fields.get("Description")), "no Description")
    depends = [d.strip().split(" ")[0] for d in fields.get("Depends", "").split(",")]
    for needed in ("iputils-ping", "qt6-translations-l10n", "libc6", "libqt6core6", "libqt6gui6", "libqt6widgets6",
                   "libqt6network6", "libzstd1"):
        c.expect(needed in depends, f"Depends lacks {needed}: {fields.get('Depends')!r}")

    with tempfile.TemporaryDirectory(prefix="orvalis-deb-") as tmp:
        root = os.path.join(tmp, "root")
        r = c.run(["dpkg-deb", "-x", deb, root])
        if r is None or not c.expect(r.returncode == 0, f"dpkg-deb -x: {r.stderr}"):
            return
        c.expect(sorted(os.listdir(root)) == ["usr"], f"outside /usr: {os.listdir(root)}")
        check_tree(c, os.path.join(root, "usr"), app_id, version)
        r = c.run(["readelf", "-S", "--wide", os.path.join(root, "usr/bin/orvalis")])
        if r is not None:
            sections = re.findall(r"\] (\.\S+)", r.stdout)
            c.expect(r.returncode == 0 and ".text" in sections, f"readelf: {r.stderr}")
            c.expect(not [s for s in sections if s == ".symtab" or s.startswith(".debug")],
                     f"the executable is not stripped: {sections}")

        # Installed and purged by dpkg in a scratch root: every file goes.
        scratch = os.path.join(tmp, "dpkg-root")
        for sub in ("var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers"):
            os.makedirs(os.path.join(scratch, sub))
        for name in ("status", "available"):
            open(os.path.join(scratch, "var/lib/dpkg", name), "w").close()
        dpkg = ["dpkg", f"--root={scratch}", "--log=/dev/null"]
        if os.geteuid() != 0:
            dpkg.append("--force-not-root")
        r = c.run(dpkg + ["--force-depends", "--install", deb])
        if r is not None and c.expect(r.returncode == 0, f"dpkg --install: {r.stderr}"):
            c.expect(os.path.isfile(os.path.join(scratch, "usr/bin/orvalis")),
                     "dpkg installed no executable")
            r = c.run(dpkg + ["--purge", "orvalis"])
            c.expect(r.returncode == 0, f"dpkg --purge: {r.stderr}")
            left = [os.path.relpath(os.path.join(t, n), scratch)
                    for t, ds, ns in os.walk(scratch) for n in ds + ns]
            left = [p for p in left if p != "var" and not p.startswith("var/")]
            c.expect(not left, f"left after the purge: {left}")

    # Its dependencies as this system would resolve them; nothing is installed.
    r = c.run(["apt-get", "install", "--simulate", "-q", deb])
    if r is not None:
        c.expect(r.returncode == 0 and "Inst orvalis" in r.stdout,
                 f"apt-get install --simulate: {r.stdout[-2000:]}{r.stderr}")


def check_lintian(c, deb):
    r = c.run(["lintian", "--pedantic", "--info", "--fail-on", "error,warning,info,pedantic",
               "--tag-display-limit", "0", deb])
    if r is None:
        return
    tags = [line for line in r.stdout.splitlines() if re.match(r"^[EWIPX]: ", line)]
    print(f"lintian --pedantic: {len(tags)} tags")
    for t in tags:
        print("  " + t)
    c.expect(r.returncode == 0 and not tags, f"lintian (exit {r.returncode}): {r.stdout}{r.stderr}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("what", choices=("tree", "deb", "lintian"))
    ap.add_argument("--build")
    ap.add_argument("--deb-dir")
    ap.add_argument("--app-id", default="io.github.orvalis.Orvalis")
    ap.add_argument("--version")
    args = ap.parse_args()
    c = Checks()
    if args.what == "tree":
        with tempfile.TemporaryDirectory(prefix="orvalis-install-") as prefix:
            r = c.run(["cmake", "--install", args.build, "--prefix", prefix])
            if r is not None and c.expect(r.returncode == 0, f"cmake --install: {r.stderr}"):
                check_tree(c, prefix, args.app_id, args.version)
    else:
        deb = find_deb(c, args.deb_dir)
        if deb and args.what == "deb":
            check_deb(c, deb, args.app_id, args.version)
        elif deb:
            check_lintian(c, deb)
    return c.finish(args.what)


if __name__ == "__main__":
    sys.exit(main())
