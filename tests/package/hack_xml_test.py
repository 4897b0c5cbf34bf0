#!/usr/bin/env python3
"""Checks the hack's description for xscreensaver's settings dialog against the settings themselves.

Every stored value that changes the hack's rain must have a control whose flag follows the flag rule (the value's name in lower
case, a hyphen before each inner capital), and no control may give a flag the program does not
know. A control left as it starts adds no flag, so the defaults it starts with must be the
settings' own defaults: a slider's default and range are the Windows dialog's, a check box on by
default can only turn its value off, every drop-down list's first choice adds nothing and the
colour list offers the dialog's named colours. The two that change nothing in the hack (the
tracers' flash, and the choice of monitors, since xscreensaver starts a hack on each) have no
control, so that no control promises what the rain does not do.

    hack_xml_test.py DRELLOW_XML SOURCE_ROOT
"""
import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path


def flag(name):
    return "-" + re.sub(r"(?<!^)([A-Z])", r"-\1", name).lower()


def settings(root):
    header = (root / "src/config/settings_store.h").read_text()
    names = re.findall(r'"(\w+)"', re.search(r"StoreValueNames = \{(.*?)\};", header, re.S)[1])
    names += re.findall(r'constexpr std::string_view \w+Name = "(\w+)";', header)
    block = header[header.index("namespace defaults {"):]
    defaults = {n: v for n, v in re.findall(r"constexpr (?:int|bool) (\w+) = (\w+);", block)}
    text_a = re.search(r"TextA = \{(.*?)\};", block)[1].replace(" ", "").split(",")
    for i, value in enumerate(text_a, 1):
        defaults[f"TextA{i}"] = value
    defaults["TextA8"] = defaults.pop("Katakana")
    defaults["CellSize"] = defaults.pop("CellSizeIndex")
    # The dialog writes FirstUse as false: the stored values are in force.
    defaults["FirstUse"] = "false"
    colour = int(re.search(r"constexpr std::uint32_t FontColour = (0x[0-9A-Fa-f]+);", block)[1], 16)
    return names, defaults, colour


def track_bar_ranges(root):
    form = (root / "src/config/config_form.cpp").read_text()
    row = (r'\{"\w+",\s*TrackBar,\s*"\w*",(?:\s*-?\d+,){4}\s*"[^"]*",\s*-?\d+,\s*(\d+),\s*\d+,'
           r'\s*"(\w+)"')
    return {store: int(high) for high, store in re.findall(row, form)}


def named_colours(root, default):
    """The dialog's named colours as the list offers them: the default adds no flag."""
    palette = (root / "src/config/palette.h").read_text()
    offered = []
    for name, value in re.findall(r'\{L"(\w+)", (0x[0-9A-Fa-f]+)\}', palette):
        v = int(value, 16)
        # The stored form, not #RRGGBB: when xscreensaver hands a command line with quotes to the
        # shell, a word that starts with # would be a comment there.
        offered.append((name, None if v == default else f"-font-colour 0x{v:08X}"))
    return offered


# Stored values that change nothing in the hack's rain.
NOT_IN_THE_HACK = {"FontFlash", "Monitors"}


def main():
    xml_path, root = Path(sys.argv[1]), Path(sys.argv[2])
    names, defaults, default_colour = settings(root)
    ranges = track_bar_ranges(root)
    flags = {flag(n): n for n in names}
    faults = []
    used = {}

    def take(arg, where):
        name = arg.split()[0]
        if name not in flags:
            faults.append(f"{where}: {name} is no setting's flag")
        used.setdefault(name, []).append(where)
        return flags.get(name)

    doc = ET.parse(xml_path).getroot()
    if doc.get("name") != "drellow":
        faults.append(f"the program is named {doc.get('name')!r}, not drellow")
    if [c.get("arg") for c in doc.iter("command")] != ["-root"]:
        faults.append("the command's only fixed flag must be -root")

    for number in doc.iter("number"):
        where = f"slider {number.get('id')}"
        arg = number.get("arg")
        name = take(arg, where)
        if not name:
            continue
        if arg != flag(name) + " %":
            faults.append(f"{where}: arg {arg!r}")
        want = (0, ranges.get(name), int(defaults[name]))
        got = tuple(int(number.get(k)) for k in ("low", "high", "default"))
        if got != want:
            faults.append(f"{where}: low, high, default {got}, the dialog's are {want}")

    for box in doc.iter("boolean"):
        where = f"check box {box.get('id')}"
        arg_set, arg_unset = box.get("arg-set"), box.get("arg-unset")
        if (arg_set is None) == (arg_unset is None):
            faults.append(f"{where}: exactly one of arg-set and arg-unset")
            continue
        name = take(arg_set or arg_unset, where)
        if not name:
            continue
        on = defaults[name] == "true"
        want = (None, flag(name) + " 0") if on else (flag(name) + " 1", None)
        if (arg_set, arg_unset) != want:
            faults.append(f"{where}: {name} defaults to {defaults[name]}, so {want}")

    for field in doc.iter("string"):
        take(field.get("arg"), f"text field {field.get('id')}")
        if not field.get("arg").endswith(" %"):
            faults.append(f"text field {field.get('id')}: arg must end with ' %'")

    for select in doc.iter("select"):
        where = f"list {select.get('id')}"
        options = select.findall("option")
        if options[0].get("arg-set") is not None or any(
                o.get("arg-set") is None for o in options[1:]):
            faults.append(f"{where}: only the first choice, the default, adds no flag")
            continue
        switched = {take(o.get("arg-set"), where) for o in options[1:]}
        if len(switched) != 1:
            faults.append(f"{where}: its choices set different values {switched}")
        if switched == {"FontColour"}:
            offered = [(o.get("_label"), o.get("arg-set")) for o in options]
            want = named_colours(root, default_colour)
            if offered != want:
                faults.append(f"{where}: offers {offered}, the dialog {want}")

    for name in names:
        if name in NOT_IN_THE_HACK:
            if flag(name) in used:
                faults.append(f"{name}: a control sets it, but it changes nothing in the hack")
        elif flag(name) not in used:
            faults.append(f"{name}: no control sets it ({flag(name)})")

    for fault in faults:
        print("FAIL:", fault)
    print(f"{xml_path.name}: {len(names)} settings, {len(used)} flags, "
          f"{'ok' if not faults else f'{len(faults)} faults'}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
