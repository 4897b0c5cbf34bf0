#!/usr/bin/env bash
# The hack's Debian package as a user gets it, on this machine (as root): lintian finds no error;
# its description for xscreensaver's settings dialog is well formed and matches the settings;
# dpkg installs it (over a copy a previous run left, if any) and puts that description where
# xscreensaver's own are; the installed program, started as xscreensaver's daemon starts it,
# rains on the daemon's window and nowhere else, takes every flag the settings dialog can give
# and ends cleanly on SIGTERM; removing the package leaves none of its files.
#
#   deb_test.sh DEB
set -euo pipefail
deb=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/common.sh"
source "$DRELLOW_ROOT/scripts/lib/deb.sh"
drellow_install_packages "${DRELLOW_DEB_TOOLS[@]}" xscreensaver-data xvfb imagemagick python3
work=$DRELLOW_ROOT/build/deb-test
rm -rf "$work"
mkdir -p "$work/home"
failed=0
fail() { echo "FAIL: $*"; failed=1; }
pass() { echo "ok: $*"; }
pids=()
finish() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  drellow_cleanup
}
trap finish EXIT

log "lintian $(basename "$deb")"
status=0
lintian --fail-on error --display-info "$deb" >"$work/lintian.txt" 2>&1 || status=$?
grep -v '^running with root' "$work/lintian.txt" || true
[ "$status" -eq 0 ] && pass "lintian: no error" || fail "lintian reports errors (exit code $status)"

dpkg-deb --fsys-tarfile "$deb" | tar -xO ".$DRELLOW_DEB_CONFIG_DIR/drellow.xml" >"$work/drellow.xml"
xmllint --noout --dtdvalid "$here/xscreensaver_config.dtd" "$work/drellow.xml" &&
  pass "drellow.xml has the shape xscreensaver reads" || fail "drellow.xml"
python3 "$here/hack_xml_test.py" "$work/drellow.xml" "$DRELLOW_ROOT" || fail "drellow.xml's controls"

log "install"
if dpkg-query -W -f='${Status}' drellow 2>/dev/null | grep -q 'ok installed\|config-files'; then
  dpkg --purge drellow >/dev/null
fi
dpkg -i "$deb" >"$work/install.txt" 2>&1 || { cat "$work/install.txt"; fail "dpkg -i"; }
# Where xscreensaver-data puts the descriptions of xscreensaver's own hacks.
config_dir=$(dpkg -L xscreensaver-data |
  awk '/\/config\/[a-z0-9-]+\.xml$/ && !dir { dir = $0; sub(/\/[^\/]*$/, "", dir) } END { print dir }')
[ -f "$config_dir/drellow.xml" ] && pass "drellow.xml in $config_dir" ||
  fail "drellow.xml is not in xscreensaver's config folder $config_dir"
hack=$DRELLOW_DEB_HACK_DIR/drellow
[ -x "$hack" ] || fail "$hack is not installed"

drellow_start_xvfb 120 640x480x24
log "the installed program on $DISPLAY"
python3 "$here/x_window.py" 320 240 40 40 >"$work/window.txt" &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/window.txt" ] && break; sleep 0.1; done
window=$(cat "$work/window.txt")
import -window root "$work/before.png"

# run NAME ARGS...: starts the hack as the daemon does: a shell command, niced, with a clean
# environment that names the display and the daemon's window, the hacks' folder on the PATH.
run() {
  local name=$1
  shift
  env -i HOME="$work/home" PATH="$DRELLOW_DEB_HACK_DIR:/usr/bin:/bin" DISPLAY="$DISPLAY" \
    XSCREENSAVER_WINDOW="$window" nice -n 10 /bin/sh -c 'exec "$@"' sh drellow "$@" \
    >"$work/$name.out" 2>&1 &
  hack_pid=$!
  pids+=("$hack_pid")
}
# stop NAME: SIGTERM ends the hack at once, by that signal (exit code 143 from the shell), as
# xscreensaver's own hacks end: its daemon logs that as a normal end.
stop() {
  local status=0 waited
  kill -TERM "$hack_pid"
  for waited in $(seq 50); do kill -0 "$hack_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$hack_pid" 2>/dev/null; then
    fail "$1: still running 5 s after SIGTERM"
    kill -KILL "$hack_pid"
  fi
  wait "$hack_pid" || status=$?
  [ "$status" -eq 143 ] && pass "$1: SIGTERM ends it by the signal" ||
    { fail "$1: exit code $status after SIGTERM, not 143"; cat "$work/$1.out"; }
}
# green FILE: the share of the picture's pixels that are the rain's green (a glyph of the default
# 24-pixel cells is about a thousandth of the window; a few seconds of rain give tens of them).
green() {
  convert "$1" -fx 'g > 0.2 && g > 1.5 * r && g > 1.5 * b' -format '%[fx:mean]' info:
}

run saver -root
sleep 3
import -window "$window" "$work/rain1.png"
sleep 1
import -window "$window" "$work/rain2.png"
import -window root "$work/after.png"
share=$(green "$work/rain1.png")
awk -v s="$share" 'BEGIN { exit !(s > 0.002) }' && pass "-root: green rain covers $share of the window" ||
  fail "-root: the daemon's window shows no rain (green share $share)"
moved=$(compare -metric AE "$work/rain1.png" "$work/rain2.png" null: 2>&1 || true)
[ "${moved%% *}" != 0 ] && pass "-root: it moves ($moved pixels changed in 1 s)" ||
  fail "-root: the rain does not move"
# The root window around the daemon's window stays as it was: the hack drew on the daemon's window.
convert "$work/before.png" -crop 640x40+0+0 "$work/before-top.png"
convert "$work/after.png" -crop 640x40+0+0 "$work/after-top.png"
outside=$(compare -metric AE "$work/before-top.png" "$work/after-top.png" null: 2>&1 || true)
[ "${outside%% *}" = 0 ] && pass "-root: nothing drawn outside the daemon's window" ||
  fail "-root: $outside pixels of the root window changed"
stop saver

# Every control of the settings dialog moved off its default at once: the program takes them all.
mapfile -t changed < <(python3 - "$work/drellow.xml" <<'PY'
import sys, xml.etree.ElementTree as ET
doc = ET.parse(sys.argv[1]).getroot()
args = []
for n in doc.iter("number"):
    args += n.get("arg").replace("%", n.get("high")).split(" ", 1)
for b in doc.iter("boolean"):
    if b.get("id") != "firstuse":
        args += (b.get("arg-set") or b.get("arg-unset")).split(" ", 1)
for s in doc.iter("select"):
    args += s.findall("option")[-1].get("arg-set").split(" ", 1)
args += ["-custom-text", "Drellow rain"]
print("\n".join(args))
PY
)
run preview -window-id "$window" "${changed[@]}"
sleep 2
if kill -0 "$hack_pid" 2>/dev/null; then
  pass "-window-id with every setting changed: runs"
  stop preview
else
  wait "$hack_pid" || true
  fail "-window-id with ${changed[*]}: ended at once"
  cat "$work/preview.out"
fi

# The version the package has, and the man page's examples as typed, from a shell without the
# hacks' folder on its PATH.
version=$(dpkg-deb -f "$deb" Version)
said=$("$hack" --version 2>&1 || true)
[ "$said" = "drellow ${version%%-*}" ] && pass "--version: $said" ||
  fail "--version says \"$said\", the package is $version"
mapfile -t examples < <(zcat /usr/share/man/man6/drellow.6.gz |
  awk '/^\.SH EXAMPLES/ { on = 1 } /^\.SH/ && !/EXAMPLES/ { on = 0 }
       on && /^\/usr\// { gsub(/\\-/, "-"); print }')
[ ${#examples[@]} -ge 1 ] || fail "the man page has no example to try"
for example in "${examples[@]}"; do
  env -i HOME="$work/home" PATH=/usr/bin:/bin DISPLAY="$DISPLAY" /bin/sh -c "exec $example" \
    >"$work/example.out" 2>&1 &
  hack_pid=$!
  pids+=("$hack_pid")
  sleep 1.5
  if kill -0 "$hack_pid" 2>/dev/null; then
    pass "the man page's example runs as typed: $example"
    stop example
  else
    wait "$hack_pid" || true
    fail "the man page's example $example: $(cat "$work/example.out")"
  fi
done

log "remove"
mapfile -t files < <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }')
dpkg -r drellow >"$work/remove.txt" 2>&1 || { cat "$work/remove.txt"; fail "dpkg -r"; }
dpkg --purge drellow >>"$work/remove.txt" 2>&1 || { cat "$work/remove.txt"; fail "dpkg --purge"; }
left=()
for f in "${files[@]}" /usr/share/doc/drellow; do [ -e "$f" ] && left+=("$f"); done
[ ${#left[@]} -eq 0 ] && pass "removed: none of its ${#files[@]} files is left" ||
  fail "left after removal: ${left[*]}"
dpkg-query -W -f='${Status}' drellow 2>/dev/null | grep -q 'installed\|config-files' &&
  fail "dpkg still knows drellow after purge" || true

if [ "$failed" -ne 0 ]; then log "FAILED: the Debian package"; exit 1; fi
log "the Debian package: all passed"
