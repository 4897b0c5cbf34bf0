# Shared by scripts/run, scripts/test, scripts/package, scripts/soak and scripts/record: packages,
# the virtual display and the Wine prefix.
# Sourced, not run. Everything started here is stopped by drellow_cleanup.

DRELLOW_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
# The web build: clang's WebAssembly target with Debian's WASI C library, C++ library and compiler
# runtime; Chromium runs the page's tests.
DRELLOW_WEB_PACKAGES=(clang lld wasi-libc libc++-dev-wasm32 libclang-rt-dev-wasm32 chromium python3)
DRELLOW_PACKAGES=(cmake g++ libgtest-dev libbenchmark-dev g++-mingw-w64-x86-64-posix
  g++-mingw-w64-i686-posix wine64 xvfb xdotool imagemagick fonts-liberation fonts-ipafont-gothic
  wixl msitools
  xserver-xorg-core xserver-xorg-video-dummy xcvt x11-xserver-utils python3 python3-yaml
  libx11-dev libxft-dev libfontconfig-dev pkg-config x11-utils
  libwayland-dev libwayland-bin wayland-protocols libfreetype-dev
  # The hack's katakana from faces other than IPAGothic, and a face named in several words (Noto
  # Sans Mono CJK JP, about 57 MB to download): its font tests take each away or ask for it.
  fonts-ipafont-mincho fonts-droid-fallback fonts-noto-cjk
  # xscreensaver's daemon, which runs the hack in tests/xscreensaver/daemon_test.py.
  xscreensaver
  osslsigncode openssl clang clang-tidy lld libclang-rt-14-dev
  "${DRELLOW_WEB_PACKAGES[@]}")
# What scripts/package needs: the Windows compilers, the MSI tools, the signing tools and Python
# (the packages' summary information, the size budget, the winget manifests and their check), no
# Wine.
DRELLOW_PACKAGE_TOOLS=(cmake git g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wixl msitools
  python3 python3-yaml osslsigncode openssl)
# The project's home as scripts/package gives it to the builds it configures: DRELLOW_HOMEPAGE and
# DRELLOW_CONTACT from the environment, or, when they are not set, the build's own placeholders
# again (-U: not a value an earlier run left in the build's cache).
DRELLOW_HOME_ARGS=()
for _name in DRELLOW_HOMEPAGE DRELLOW_CONTACT; do
  if [ -n "${!_name:-}" ]; then DRELLOW_HOME_ARGS+=("-D$_name=${!_name}"); else DRELLOW_HOME_ARGS+=("-U$_name"); fi
done
unset _name
# What scripts/record adds: the screen grabber and the GIF squeezer.
DRELLOW_RECORD_TOOLS=(ffmpeg gifsicle)
DRELLOW_XVFB_PID=
DRELLOW_XORG_PID=
DRELLOW_X_PID=
# How many compilers (and test or check processes) the scripts run at once.
DRELLOW_JOBS=${DRELLOW_JOBS:-$(nproc)}
if ! [[ $DRELLOW_JOBS =~ ^[1-9][0-9]*$ ]]; then
  echo "DRELLOW_JOBS must be a whole number of jobs, 1 or more (it is '$DRELLOW_JOBS')" >&2
  exit 2
fi
DRELLOW_STARTED_WINESERVER=

log() { printf '== %s\n' "$*"; }

# Installs only the packages that are missing: the given ones, or by default DRELLOW_PACKAGES.
drellow_install_packages() {
  local missing=() p
  [ $# -gt 0 ] || set -- "${DRELLOW_PACKAGES[@]}"
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -eq 0 ]; then log "packages: all present"; return 0; fi
  log "installing: ${missing[*]}"
  local sudo=
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
}

# drellow_home_warning CMAKE_CACHE: a block on standard error when the build's home page or contact
# is still the placeholder, which every package built from it then carries.
drellow_home_warning() {
  local homepage contact
  homepage=$(sed -n 's/^DRELLOW_HOMEPAGE:[A-Z]*=//p' "$1")
  contact=$(sed -n 's/^DRELLOW_CONTACT:[A-Z]*=//p' "$1")
  case "$homepage $contact" in
    *drellow.example.org*) ;;
    *) return 0 ;;
  esac
  cat >&2 <<WARNING

!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!
!! WARNING: these packages carry the placeholder home of the project:
!!   home page  $homepage
!!   contact    $contact
!! The dialog's link, the MSI's support address, the winget manifests and the Debian package
!! all point there. For a release, set both, e.g.
!!   DRELLOW_HOMEPAGE=https://ADDRESS DRELLOW_CONTACT='NAME <MAIL ADDRESS>' bash scripts/package
!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!

WARNING
}

drellow_build() {
  local preset
  for preset in "$@"; do
    log "build $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$DRELLOW_JOBS"
  done
}

# Runs an X server ("$@", which must not name a display) and waits until it is ready. The
# server picks a free display itself and writes its number to a pipe (-displayfd), so two scripts
# started at once never race for the same one. Sets DISPLAY and DRELLOW_X_PID.
drellow_start_x_server() {
  local what=$1 fifo number=
  shift
  fifo=$(mktemp -u "${TMPDIR:-/tmp}/drellow-displayfd.XXXXXX")
  mkfifo -m 600 "$fifo"
  "$@" -displayfd 3 3>"$fifo" >/dev/null 2>&1 &
  DRELLOW_X_PID=$!
  # Ends with the server's first line, or at end of file if it dies before it is ready.
  read -r -t 60 number <"$fifo" || true
  rm -f "$fifo"
  if [ -z "$number" ]; then
    echo "$what did not start" >&2
    kill "$DRELLOW_X_PID" 2>/dev/null || true
    return 1
  fi
  export DISPLAY=":$number"
}

# Starts Xvfb with one screen of SIZE (default 1024x768x24); sets DISPLAY. A leading display
# number, which callers once passed as the first one to try, is ignored: the server chooses.
drellow_start_xvfb() {
  [[ ${1:-} =~ ^[0-9]+$ ]] && shift
  local size=${1:-1024x768x24}
  drellow_start_x_server Xvfb Xvfb -screen 0 "$size" -nolisten tcp || return 1
  DRELLOW_XVFB_PID=$DRELLOW_X_PID
}

# Starts Xorg with the dummy video driver: one screen whose outputs xrandr lays out as monitors
# (drellow_set_monitors), each of which Wine reports as a monitor of its own. Sets DISPLAY. Its
# configuration and log go under build/xorg-dummy. A leading display number is ignored, as above.
drellow_start_xorg_dummy() {
  [[ ${1:-} =~ ^[0-9]+$ ]] && shift
  local dir="$DRELLOW_ROOT/build/xorg-dummy"
  mkdir -p "$dir"
  # Room for a virtual screen of up to 7680 x 4320 (an 8K monitor: 127 MiB at 32 bits a pixel);
  # the DPI stays fixed whatever the layout.
  # Named after this shell, as the server's display is not known before it starts and two scripts
  # may start one at once.
  local conf="$dir/xorg-$$.conf" log="$dir/xorg-$$.log"
  cat >"$conf" <<'CONF'
Section "ServerFlags"
  Option "DontVTSwitch" "true"
  Option "AllowMouseOpenFail" "true"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 163840
  Option "ConstantDPI" "true"
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 7680 4320
  EndSubSection
EndSection
CONF
  drellow_start_x_server "Xorg (dummy), see $log" \
    Xorg -config "$conf" -noreset -nolisten tcp -logfile "$log" || return 1
  DRELLOW_XORG_PID=$DRELLOW_X_PID
}

# Gives an output of the dummy screen a mode of size WxH, making the mode first if the server has
# none of that size.
drellow_add_mode() {
  local output=$1 size=$2
  if ! xrandr | grep -qE "^ +$size "; then
    # Reduced blanking keeps large modes under the dummy driver's pixel clock limit.
    local line
    line=$(cvt -r "${size%x*}" "${size#*x}" | sed -n 's/^Modeline "[^"]*" *//p')
    # shellcheck disable=SC2086
    xrandr --newmode "$size" $line
  fi
  xrandr --addmode "$output" "$size" 2>/dev/null || true
}

# Lays the dummy screen out as monitors: a comma-separated list of WxH or WxH+X+Y (X server
# coordinates), the first one the primary. Without positions the monitors stand side by side from
# left to right in the listed order. Every output is also offered 1024x768 and 800x600, so tests
# can change a monitor's mode while the saver runs.
drellow_set_monitors() {
  local layout=$1 entries outputs args=() i=0 x=0 entry size pos extra
  IFS=, read -ra entries <<<"$layout"
  mapfile -t outputs < <(xrandr | awk '/^DUMMY[0-9]+ /{print $1}')
  if [ ${#entries[@]} -gt ${#outputs[@]} ]; then
    echo "at most ${#outputs[@]} monitors" >&2
    return 1
  fi
  for entry in "${entries[@]}"; do
    size=${entry%%+*}
    if [[ $entry == *+*+* ]]; then
      pos=${entry#*+}
      pos=${pos/+/x}
    else
      pos="${x}x0"
    fi
    x=$((x + ${size%x*}))
    for extra in "$size" 1024x768 800x600; do drellow_add_mode "${outputs[$i]}" "$extra"; done
    args+=(--output "${outputs[$i]}" --mode "$size" --pos "$pos")
    [ "$i" -eq 0 ] && args+=(--primary)
    i=$((i + 1))
  done
  for (( ; i < ${#outputs[@]}; i++)); do args+=(--output "${outputs[$i]}" --off); done
  xrandr "${args[@]}"
}

# Waits until Wine reports as many monitors as the X screen has: Wine keeps the monitors it saw
# and may hand a process started right after a new layout the old ones. Restarts the prefix's
# wineserver until it catches up. Needs the win64 build (its monitor list program).
drellow_settle_monitors() {
  local want list="$DRELLOW_ROOT/build/win64/tests/win32/drellow_monitor_list.exe" try seen
  want=$(xrandr --listmonitors | sed -n 's/^Monitors: //p')
  for try in 1 2 3 4 5; do
    seen=$("$WINE" "$list" 2>/dev/null | grep -c . || true)
    [ "$seen" = "$want" ] && return 0
    "$WINESERVER" -k >/dev/null 2>&1 || true
    sleep 1
  done
  echo "Wine reports $seen monitors, the X screen has $want" >&2
  return 1
}

# A fresh 64-bit Wine prefix at $1 with the font replacements Windows' faces need.
drellow_make_prefix() {
  export WINEPREFIX=$1 WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  rm -rf "$WINEPREFIX"
  mkdir -p "$(dirname "$WINEPREFIX")"
  log "wine prefix $WINEPREFIX"
  "$WINE" wineboot --init >/dev/null 2>&1 || true
  "$WINESERVER" -w
  DRELLOW_STARTED_WINESERVER=1
  "$WINE" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "Courier New" /t REG_SZ /d "Liberation Mono" /f >/dev/null 2>&1
  "$WINE" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "Arial" /t REG_SZ /d "Liberation Sans" /f >/dev/null 2>&1
  # The half-width katakana's fallback face on Windows.
  "$WINE" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "MS Gothic" /t REG_SZ /d "IPAGothic" /f >/dev/null 2>&1
  # No desktop window manager decorations or crash dialogs getting in the way of the tests.
  "$WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  "$WINESERVER" -w
}

drellow_cleanup() {
  if [ -n "$DRELLOW_STARTED_WINESERVER" ] && [ -n "${WINEPREFIX:-}" ]; then
    "$WINESERVER" -k >/dev/null 2>&1 || true
  fi
  local pid
  for pid in "$DRELLOW_XVFB_PID" "$DRELLOW_XORG_PID"; do
    [ -n "$pid" ] || continue
    kill "$pid" >/dev/null 2>&1 || true
    wait "$pid" 2>/dev/null || true
  done
}
