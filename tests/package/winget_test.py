#!/usr/bin/env python3
"""Reads a release's winget manifests back (DIST/winget/) and checks them against the release:
the three manifests of one package and version, schema 1.6 or later, the fields winget requires,
and one MSI installer per package in DIST whose hash, product code and architecture are that
package's.

Usage: winget_test.py DIST
"""
import glob
import hashlib
import os
import re
import subprocess
import sys

import yaml

failures = []


def fail(message):
    failures.append(message)
    print(f"FAIL: {message}")


def msiinfo(*args):
    return subprocess.run(["msiinfo", *args], check=True, capture_output=True,
                          text=True).stdout


def product_code(package):
    for row in msiinfo("export", package, "Property").splitlines()[3:]:
        key, _, value = row.rstrip("\r").partition("\t")
        if key == "ProductCode":
            return value
    return None


def architecture(package):
    template = re.search(r"^Template: ([^;]*);", msiinfo("suminfo", package), re.M).group(1)
    return {"x64": "x64", "Intel": "x86"}.get(template)


def require(manifest, name, fields):
    for field in fields:
        if manifest.get(field) in (None, "", []):
            fail(f"{name}: {field} is missing")


def main():
    dist = sys.argv[1]
    manifests = {}
    for path in sorted(glob.glob(os.path.join(dist, "winget", "*.yaml"))):
        with open(path, encoding="utf-8") as data:
            manifest = yaml.safe_load(data)
        kind = manifest.get("ManifestType")
        if kind in manifests:
            fail(f"two {kind} manifests")
        manifests[kind] = manifest
    if set(manifests) != {"version", "installer", "defaultLocale"}:
        fail(f"manifest types {sorted(manifests)}, not version, installer and defaultLocale")
        return 1

    for kind, manifest in manifests.items():
        require(manifest, kind, ["PackageIdentifier", "PackageVersion", "ManifestVersion"])
        schema = tuple(int(part) for part in str(manifest.get("ManifestVersion", "0")).split("."))
        if schema < (1, 6, 0):
            fail(f"{kind}: ManifestVersion {manifest.get('ManifestVersion')} is older than 1.6")
    for field in ("PackageIdentifier", "PackageVersion"):
        if len({str(m.get(field)) for m in manifests.values()}) != 1:
            fail(f"the manifests differ in {field}")
    require(manifests["version"], "version", ["DefaultLocale"])
    locale = manifests["defaultLocale"]
    require(locale, "defaultLocale",
            ["PackageLocale", "Publisher", "PackageName", "License", "ShortDescription"])
    if locale.get("PackageLocale") != manifests["version"].get("DefaultLocale"):
        fail("the defaultLocale manifest is not for the version's DefaultLocale")

    installers = manifests["installer"].get("Installers") or []
    packages = sorted(glob.glob(os.path.join(dist, "*.msi")))
    if len(installers) != len(packages):
        fail(f"{len(installers)} installers for {len(packages)} MSI packages")
    listed = set()
    for index, installer in enumerate(installers):
        name = f"installer {index + 1}"
        require(installer, name, ["Architecture", "InstallerType", "Scope", "InstallerUrl",
                                  "InstallerSha256", "ProductCode"])
        if installer.get("InstallerType") != "msi":
            fail(f"{name}: InstallerType is {installer.get('InstallerType')}, not msi")
        if installer.get("Scope") != "machine":
            fail(f"{name}: Scope is {installer.get('Scope')}, not machine")
        url = str(installer.get("InstallerUrl", ""))
        if not url.startswith("https://"):
            fail(f"{name}: InstallerUrl {url} is not an https address")
        package = os.path.join(dist, url.rsplit("/", 1)[-1])
        if not os.path.isfile(package):
            fail(f"{name}: {url} names no file of the release")
            continue
        listed.add(package)
        with open(package, "rb") as data:
            digest = hashlib.sha256(data.read()).hexdigest()
        if str(installer.get("InstallerSha256", "")).lower() != digest:
            fail(f"{name}: InstallerSha256 is not the hash of {package} ({digest})")
        if installer.get("ProductCode") != product_code(package):
            fail(f"{name}: ProductCode is not that of {package} ({product_code(package)})")
        if installer.get("Architecture") != architecture(package):
            fail(f"{name}: Architecture is not that of {package} ({architecture(package)})")
    if listed != set(packages):
        fail(f"packages without an installer: {sorted(set(packages) - listed)}")

    if not failures:
        print(f"{dist}/winget: manifests as expected for {len(packages)} packages")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
