# The Linux hack's Debian package. Sourced after common.sh by scripts/package (the release) and by
# scripts/test (the package's tests), which need none of the Windows parts.
#
# Reproducible like the .scr: the same commit gives the same bytes in any folder, at any time and
# under any umask. Every time in the package is SOURCE_DATE_EPOCH, files belong to root and have
# fixed modes, the members are compressed without names or times.

# What building and checking the package needs from Debian's archive: the X11 headers for the
# program, dpkg's tools for its dependencies, lintian to check it.
DRELLOW_DEB_TOOLS=(cmake g++ git pkg-config libx11-dev libxft-dev libfontconfig-dev dpkg-dev lintian
  libxml2-utils)
# Where xscreensaver looks for hacks and for their settings dialogs' descriptions, as Debian
# installs it.
DRELLOW_DEB_HACK_DIR=/usr/libexec/xscreensaver
DRELLOW_DEB_CONFIG_DIR=/usr/share/xscreensaver/config

drellow_deb_version() {
  sed -n 's/^project(Drellow VERSION \([0-9.]*\).*/\1/p' "$DRELLOW_ROOT/CMakeLists.txt"
}

drellow_deb_flags() {
  DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"
}

# drellow_build_deb OUT_DIR: builds the stripped release program and writes
# OUT_DIR/drellow_VERSION_ARCH.deb; prints the package's path. DRELLOW_DEB_PROGRAM names a program
# built elsewhere to package instead (no build).
drellow_build_deb() {
  local out=$1 build=$DRELLOW_ROOT/build/package/native work version arch
  export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$DRELLOW_ROOT" log -1 --format=%ct)}
  version=$(drellow_deb_version)
  arch=$(dpkg --print-architecture)
  work=$DRELLOW_ROOT/build/package/deb
  rm -rf "$work"
  mkdir -p "$work" "$out"

  local program=${DRELLOW_DEB_PROGRAM:-$build/src/xscreensaver/drellow}
  # Debian's hardening flags (stack protector, fortified functions, full RELRO with immediate
  # binding, PIE); the folder's path is mapped away by them and by the project's own flags.
  # Given as cache values, not from the environment, so a folder configured before takes them too.
  # Configured even for a program built elsewhere: the project's home comes from this build.
  # DRELLOW_WERROR=ON (scripts/test) fails the build on any warning these flags bring out.
  cmake -S "$DRELLOW_ROOT" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDRELLOW_BUILD_TESTS=OFF \
    -DDRELLOW_WERROR="${DRELLOW_WERROR:-OFF}" \
    -DCMAKE_CXX_FLAGS="$(drellow_deb_flags CPPFLAGS) $(drellow_deb_flags CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(drellow_deb_flags LDFLAGS)" "${DRELLOW_HOME_ARGS[@]}" >/dev/null
  if [ -z "${DRELLOW_DEB_PROGRAM:-}" ]; then
    log "build drellow (release) in $build" >&2
    cmake --build "$build" -j "$DRELLOW_JOBS" --target drellow >&2
  fi
  local homepage maintainer
  homepage=$(sed -n 's/^DRELLOW_HOMEPAGE:[A-Z]*=//p' "$build/CMakeCache.txt")
  maintainer=$(sed -n 's/^DRELLOW_CONTACT:[A-Z]*=//p' "$build/CMakeCache.txt")

  local root=$work/root doc=$work/root/usr/share/doc/drellow src=$DRELLOW_ROOT/src/xscreensaver
  install -d -m 755 "$root$DRELLOW_DEB_HACK_DIR" "$root$DRELLOW_DEB_CONFIG_DIR" \
    "$root/usr/share/applications/screensavers" "$root/usr/share/man/man6" "$doc" "$root/DEBIAN"
  install -m 755 "$program" "$root$DRELLOW_DEB_HACK_DIR/drellow"
  strip --remove-section=.comment --remove-section=.note "$root$DRELLOW_DEB_HACK_DIR/drellow"
  install -m 644 "$src/drellow.xml" "$root$DRELLOW_DEB_CONFIG_DIR/drellow.xml"
  install -m 644 "$src/drellow.desktop" "$root/usr/share/applications/screensavers/drellow.desktop"
  gzip -9n <"$src/drellow.6" >"$root/usr/share/man/man6/drellow.6.gz"
  # The terms of LICENSE in Debian's machine-readable form: its text from the permission notice
  # on, each line indented, blank lines as " .".
  local template
  template=$(<"$DRELLOW_ROOT/packaging/deb/copyright.in")
  template=${template//@HOMEPAGE@/"$homepage"}
  template=${template//@CONTACT@/"$maintainer"}
  { printf '%s\n' "$template"
    sed -n '/^Permission/,$p' "$DRELLOW_ROOT/LICENSE" | sed -e 's/^$/./' -e 's/^/ /'
  } >"$doc/copyright"
  chmod 644 "$doc/copyright"
  # A native package: its changelog is changelog.gz, one entry for the version, dated by
  # SOURCE_DATE_EPOCH.
  printf 'drellow (%s) unstable; urgency=medium\n\n  * Release %s.\n\n -- %s  %s\n' \
    "$version" "$version" "$maintainer" \
    "$(LC_ALL=C date -u -d "@$SOURCE_DATE_EPOCH" -R)" | gzip -9n >"$doc/changelog.gz"
  chmod 644 "$root/usr/share/man/man6/drellow.6.gz" "$doc/changelog.gz"

  # dpkg-shlibdeps reads the package's name from a debian/control; it needs nothing else.
  mkdir -p "$work/debian"
  printf 'Source: drellow\n\nPackage: drellow\nArchitecture: any\n' >"$work/debian/control"
  local depends
  depends=$(cd "$work" && dpkg-shlibdeps -O "root$DRELLOW_DEB_HACK_DIR/drellow" |
    sed -n 's/^shlibs:Depends=//p')
  [ -n "$depends" ] || { echo "dpkg-shlibdeps found no dependencies" >&2; return 1; }

  local size
  size=$(du -sk --apparent-size --exclude=DEBIAN "$root" | cut -f1)
  local control
  control=$(sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@SIZE@/$size/" \
    -e "s/@DEPENDS@/$depends/" "$DRELLOW_ROOT/packaging/deb/control.in")
  control=${control//@HOMEPAGE@/"$homepage"}
  control=${control//@MAINTAINER@/"$maintainer"}
  printf '%s\n' "$control" >"$root/DEBIAN/control"
  (cd "$root" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$root/DEBIAN/md5sums"
  chmod 644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
  # Folders as any umask would leave them; every time the same.
  find "$root" -type d -exec chmod 755 {} +
  find "$root" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +

  local deb=$out/drellow_${version}_$arch.deb
  dpkg-deb --root-owner-group -Zxz -z9 --build "$root" "$deb" >&2
  echo "$deb"
}
