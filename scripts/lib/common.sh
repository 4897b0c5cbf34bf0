# Shared by scripts/run, scripts/test and scripts/package: packages, the virtual display and the
# Wine prefix.
# Sourced, not run. Everything started here is stopped by drellow_cleanup.

DRELLOW_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
DRELLOW_PACKAGES=(cmake g++ libgtest-dev libbenchmark-dev g++-mingw-w64-x86-64-posix
  g++-mingw-w64-i686-posix wine64 xvfb xdotool imagemagick fonts-liberation wixl msitools)
# What scripts/package needs: the Windows compilers and the MSI tools, no Wine.
DRELLOW_PACKAGE_TOOLS=(cmake g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wixl msitools)
DRELLOW_XVFB_PID=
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

drellow_build() {
  local preset
  for preset in "$@"; do
    log "build $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$(nproc)"
  done
}

# Starts Xvfb on the first free display; sets DISPLAY.
drellow_start_xvfb() {
  local n=${1:-90} size=${2:-1024x768x24}
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 "$size" -nolisten tcp >/dev/null 2>&1 &
  DRELLOW_XVFB_PID=$!
  export DISPLAY=":$n"
  local i
  for i in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X$n" ] && return 0
    kill -0 "$DRELLOW_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "Xvfb did not start on :$n" >&2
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
  # No desktop window manager decorations or crash dialogs getting in the way of the tests.
  "$WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  "$WINESERVER" -w
}

drellow_cleanup() {
  if [ -n "$DRELLOW_STARTED_WINESERVER" ] && [ -n "${WINEPREFIX:-}" ]; then
    "$WINESERVER" -k >/dev/null 2>&1 || true
  fi
  if [ -n "$DRELLOW_XVFB_PID" ]; then
    kill "$DRELLOW_XVFB_PID" >/dev/null 2>&1 || true
    wait "$DRELLOW_XVFB_PID" 2>/dev/null || true
  fi
}
