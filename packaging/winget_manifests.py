#!/usr/bin/env python3
"""Writes the winget manifests of a release folder into its winget/ folder (schema 1.6.0): the
version, installer and defaultLocale files, with one installer per MSI package in the folder.
Hash, product code and architecture are read from the packages themselves, so the manifests
describe the files as shipped.

Usage: winget_manifests.py RELEASE_FOLDER IDENTIFIER VERSION PUBLISHER PACKAGE_URL RELEASE_URL
                           LICENSE
RELEASE_URL is the folder the release's files are downloaded from; {version} in it stands for the
version.
"""
import glob
import hashlib
import json
import os
import subprocess
import sys

MANIFEST_VERSION = "1.6.0"
LOCALE = "en-US"
# The summary information's platform, as winget names the architecture.
ARCHITECTURES = {"x64": "x64", "Intel": "x86"}


def text(value):
    # A JSON string is a YAML double-quoted scalar: nothing in it is read as YAML syntax.
    return json.dumps(value)


def msi_property(package, name):
    rows = subprocess.run(["msiinfo", "export", package, "Property"], check=True,
                          capture_output=True, text=True).stdout.splitlines()
    for row in rows[3:]:
        key, _, value = row.rstrip("\r").partition("\t")
        if key == name:
            return value
    raise SystemExit(f"{package}: no {name} in the Property table")


def msi_architecture(package):
    info = subprocess.run(["msiinfo", "suminfo", package], check=True, capture_output=True,
                          text=True).stdout
    for line in info.splitlines():
        if line.startswith("Template: "):
            return ARCHITECTURES[line.split(" ", 1)[1].split(";")[0]]
    raise SystemExit(f"{package}: no platform in the summary information")


def sha256(path):
    with open(path, "rb") as data:
        return hashlib.sha256(data.read()).hexdigest().upper()


def write(path, lines):
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


def main():
    folder, identifier, version, publisher, package_url, release_url, license_ = sys.argv[1:]
    packages = glob.glob(os.path.join(folder, "*.msi"))
    if not packages:
        raise SystemExit(f"no MSI package in {folder}")
    out = os.path.join(folder, "winget")
    release_url = release_url.replace("{version}", version).rstrip("/")
    os.makedirs(out, exist_ok=True)
    header = [f"# Manifests of {identifier} {version}, written by scripts/package.",
              f"PackageIdentifier: {text(identifier)}",
              f"PackageVersion: {text(version)}"]
    footer = [f"ManifestVersion: {MANIFEST_VERSION}"]

    write(os.path.join(out, f"{identifier}.yaml"), header + [
        f"DefaultLocale: {LOCALE}",
        "ManifestType: version"] + footer)

    installers = ["Installers:"]
    for package in sorted(packages):
        installers += [
            f"  - Architecture: {msi_architecture(package)}",
            "    InstallerType: msi",
            "    Scope: machine",
            f"    InstallerUrl: {text(release_url + '/' + os.path.basename(package))}",
            f"    InstallerSha256: {sha256(package)}",
            f"    ProductCode: {text(msi_property(package, 'ProductCode'))}"]
    write(os.path.join(out, f"{identifier}.installer.yaml"), header + [
        "MinimumOSVersion: 6.1.0.0"] + installers + ["ManifestType: installer"] + footer)

    write(os.path.join(out, f"{identifier}.locale.{LOCALE}.yaml"), header + [
        f"PackageLocale: {LOCALE}",
        f"Publisher: {text(publisher)}",
        f"PackageUrl: {text(package_url)}",
        "PackageName: Drellow",
        f"License: {text(license_)}",
        "ShortDescription: A screen saver of falling green glyphs.",
        "Moniker: drellow",
        "Tags:",
        "  - screensaver",
        "ManifestType: defaultLocale"] + footer)


if __name__ == "__main__":
    main()
