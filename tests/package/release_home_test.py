#!/usr/bin/env python3
"""A release folder (scripts/package's dist/) built with a home page and contact of its own:
every package carries them and the licence of LICENSE, none carries the placeholder, and none
carries a third-party file of the tree (those keep their own notices and are for the tests only).

  release_home_test.py DIST HOMEPAGE CONTACT
"""
import glob
import hashlib
import os
import subprocess
import sys
import tempfile

import yaml

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PLACEHOLDER = "drellow.example.org"
# Files of the tree under someone else's terms: each keeps its notice beside it.
THIRD_PARTY = [path for pattern in ("tests/web/lively/*.json", "src/platform/*/protocols/*.xml")
               for path in glob.glob(os.path.join(ROOT, pattern))]
FAILURES = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        FAILURES.append(what)


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def digest(path):
    with open(path, "rb") as data:
        return hashlib.sha256(data.read()).hexdigest()


THIRD_PARTY_DIGESTS = {digest(path): os.path.relpath(path, ROOT) for path in THIRD_PARTY}
THIRD_PARTY_NAMES = {os.path.basename(path) for path in THIRD_PARTY}


def check_no_third_party(package, folder):
    """Every file unpacked from a package into folder: none is a third-party file."""
    found = []
    for top, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(top, name)
            if name in THIRD_PARTY_NAMES or digest(path) in THIRD_PARTY_DIGESTS:
                found.append(os.path.relpath(path, folder))
    check(not found, f"{package}: no third-party file ({', '.join(found) or 'none'})")


def has_text(data, text):
    return text.encode() in data or text.encode("utf-16-le") in data


def licence_terms():
    with open(os.path.join(ROOT, "LICENSE"), encoding="utf-8") as licence:
        text = licence.read()
    return text[text.index("Permission"):].strip()


def check_msi(path, homepage, contact, work):
    rows = run("msiinfo", "export", path, "Property").splitlines()[3:]
    properties = dict(row.rstrip("\r").split("\t", 1) for row in rows if "\t" in row)
    name = os.path.basename(path)
    for key, want in (("ARPURLINFOABOUT", homepage), ("ARPHELPLINK", homepage),
                      ("ARPCONTACT", contact)):
        check(properties.get(key) == want, f"{name}: {key} is {properties.get(key)!r}")
    check("MIT licence" in properties.get("ARPCOMMENTS", ""),
          f"{name}: ARPCOMMENTS names the licence ({properties.get('ARPCOMMENTS')!r})")
    check(not any(PLACEHOLDER in value for value in properties.values()),
          f"{name}: no placeholder in the Property table")
    folder = os.path.join(work, name)
    os.makedirs(folder)
    subprocess.run(["msiextract", "-C", folder, path], check=True, capture_output=True)
    check_no_third_party(name, folder)


def check_scr(path, homepage):
    with open(path, "rb") as scr:
        data = scr.read()
    name = os.path.basename(path)
    # The dialog's link (a narrow string) and the version resource (UTF-16).
    check(homepage.encode() in data and homepage.encode("utf-16-le") in data,
          f"{name}: the home page in the dialog's link and the version resource")
    check(has_text(data, "Copyright (c) 2026-2027 The Drellow developers. MIT licence."),
          f"{name}: the licence in the version resource")
    check(not has_text(data, PLACEHOLDER), f"{name}: no placeholder")


def check_winget(folder, homepage):
    for path in sorted(glob.glob(os.path.join(folder, "winget", "*.yaml"))):
        name = os.path.basename(path)
        with open(path, encoding="utf-8") as manifest:
            text = manifest.read()
        document = yaml.safe_load(text)
        check(PLACEHOLDER not in text, f"{name}: no placeholder")
        if document["ManifestType"] == "defaultLocale":
            check(document.get("PackageUrl") == homepage,
                  f"{name}: PackageUrl is {document.get('PackageUrl')!r}")
            check(document.get("License") == "MIT", f"{name}: License is {document.get('License')!r}")
        if document["ManifestType"] == "installer":
            urls = [installer["InstallerUrl"] for installer in document["Installers"]]
            check(urls and all(url.startswith(homepage + "/releases/") for url in urls),
                  f"{name}: InstallerUrl under the home page ({urls})")


def check_deb(path, homepage, contact, work):
    name = os.path.basename(path)
    fields = {field: run("dpkg-deb", "-f", path, field).strip()
              for field in ("Homepage", "Maintainer")}
    check(fields == {"Homepage": homepage, "Maintainer": contact}, f"{name}: control {fields}")
    folder = os.path.join(work, name)
    subprocess.run(["dpkg-deb", "-x", path, folder], check=True)
    with open(os.path.join(folder, "usr/share/doc/drellow/copyright"), encoding="utf-8") as f:
        copyright_ = f.read()
    header, _, terms = copyright_.partition("License: Expat\n")
    check(f"Upstream-Contact: {contact}\n" in header and f"Source: {homepage}\n" in header,
          f"{name}: copyright's contact and source")
    plain = "\n".join("" if line == " ." else line[1:] for line in terms.rstrip("\n").split("\n"))
    check(plain == licence_terms(), f"{name}: copyright holds LICENSE's terms as Expat")
    changelog = run("sh", "-c", f"zcat '{folder}/usr/share/doc/drellow/changelog.gz'")
    check(f" -- {contact}  " in changelog, f"{name}: changelog signed by the contact")
    leftovers = subprocess.run(["grep", "-rl", PLACEHOLDER, folder], capture_output=True,
                               text=True).stdout.split()
    check(not leftovers, f"{name}: no placeholder in its files ({leftovers})")
    check_no_third_party(name, folder)


def main():
    dist, homepage, contact = sys.argv[1:]
    check(bool(THIRD_PARTY), f"third-party files found in the tree ({len(THIRD_PARTY)})")
    with tempfile.TemporaryDirectory(prefix="drellow-release-home-") as work:
        msis = sorted(glob.glob(os.path.join(dist, "*.msi")))
        scrs = sorted(glob.glob(os.path.join(dist, "*.scr")))
        debs = sorted(glob.glob(os.path.join(dist, "*.deb")))
        check(len(msis) == 2 and len(scrs) == 2 and len(debs) == 1,
              f"{dist}: two MSI, two .scr, one .deb")
        for path in msis:
            check_msi(path, homepage, contact, work)
        for path in scrs:
            check_scr(path, homepage)
        check_winget(dist, homepage)
        for path in debs:
            check_deb(path, homepage, contact, work)
    if FAILURES:
        sys.exit(f"{len(FAILURES)} failed")


if __name__ == "__main__":
    main()
