#!/usr/bin/env bash
# Checks of the Debian package, run by ctest as Package.<part>:
#   check-package.sh <part> <build dir> <check dir>
# "build" makes the package into <check dir> and unpacks it into
# <check dir>/root; the other parts look at that package.
set -Eeuo pipefail
# A command that stops a check says where, so that a failure never goes by silently.
trap 'echo "FAIL: \"$BASH_COMMAND\" ended with status $? (line $LINENO)" >&2' ERR
part=$1
build=$2
check=$3
source "$(dirname "$0")/../scripts/common.sh"

app_id=org.parvolenkista.Parvolenkista
root=$check/root

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

package_file() {
  local debs=("$check"/*.deb)
  [[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "no single package in $check"
  echo "${debs[0]}"
}

make_package() {
  rm -rf "$check"
  mkdir -p "$check"
  if ! cpack --config "$build/CPackConfig.cmake" -B "$check" >"$check/cpack.log" 2>&1; then
    cat "$check/cpack.log"
    fail "cpack could not make the package"
  fi
  rm -rf "$check/_CPack_Packages"
  dpkg-deb -x "$(package_file)" "$root"
  echo "made $(package_file)"
}

# The package's fields, and every file a school's desktop and tools look for.
check_control() {
  local deb depends version
  deb=$(package_file)
  dpkg-deb -f "$deb" Package Version Architecture Section Depends Recommends
  depends=$(dpkg-deb -f "$deb" Depends)
  for needed in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6printsupport6 libqt6sql6 \
                libqt6sql6-sqlite libqt6sql6-psql libsodium23 libqrencode4 libzbar0 libgsf-1-114 libpq5 libsqlite3-0 \
                fonts-liberation2 fonts-dejavu-core; do
    grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends does not name $needed"
  done
  version=$(dpkg-deb -f "$deb" Version)
  [[ $(dpkg-parsechangelog -l "$ROOT/packaging/changelog" -S Version) == "$version" ]] \
    || fail "packaging/changelog has no entry for $version"
  grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/$app_id.metainfo.xml" \
    || fail "the AppStream metadata has no release $version"
  # Whatever this machine's Debian holds is enough to install it.
  apt-get install -s -qq --no-install-recommends "$deb" >"$check/apt.log" 2>&1 \
    || { cat "$check/apt.log"; fail "apt cannot install the package"; }

  local link
  link=$(readlink "$root/usr/bin/parvolenkista")
  [[ $link == ../lib/parvolenkista/Parvolenkista ]] || fail "the launcher points to $link"
  for path in usr/lib/parvolenkista/Parvolenkista usr/lib/parvolenkista/Parvolenkista.vif \
              usr/lib/parvolenkista/PrgData/Sertifika.fr3 usr/lib/parvolenkista/PrgData/OgrenciListesi.fr3 \
              usr/lib/parvolenkista/Kilavuz/index.html usr/bin/parvolenkista-tool \
              usr/share/applications/$app_id.desktop usr/share/metainfo/$app_id.metainfo.xml \
              usr/share/mime/packages/parvolenkista.xml usr/share/icons/hicolor/scalable/apps/parvolenkista.svg \
              usr/share/man/man1/parvolenkista.1.gz usr/share/man/man1/parvolenkista-tool.1.gz \
              usr/share/doc/parvolenkista/copyright usr/share/doc/parvolenkista/changelog.gz; do
    [[ -f $root/$path ]] || fail "the package holds no $path"
  done
  for size in 16 22 24 32 48 64 128 256; do
    local png=$root/usr/share/icons/hicolor/${size}x$size/apps/parvolenkista.png
    file "$png" | grep -q "PNG image data, $size x $size," || fail "no $size pixel icon: $(file "$png")"
  done
}

check_desktop_entry() {
  local entry=$root/usr/share/applications/$app_id.desktop
  desktop-file-validate "$entry" || fail "desktop-file-validate refuses $entry"
  [[ -x $root/usr/bin/$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry") ]] || fail "the entry's Exec is not in usr/bin"
  grep -q '^Name\[tr\]=\|^GenericName\[tr\]=' "$entry" && grep -q '^Comment\[tr\]=' "$entry" \
    || fail "the entry has no Turkish name and comment"
}

check_appstream() {
  appstreamcli validate --no-net --explain "$root/usr/share/metainfo/$app_id.metainfo.xml" \
    || fail "appstreamcli refuses the metadata"
}

# The file types as a file manager sees them, by name and by content.
check_file_types() {
  local share=$check/mime-share samples=$check/mime-samples
  rm -rf "$share" "$samples"
  mkdir -p "$share/mime/packages" "$samples"
  cp "$root/usr/share/mime/packages/parvolenkista.xml" "$share/mime/packages/"
  update-mime-database "$share/mime" >/dev/null 2>&1 || fail "update-mime-database refuses the file types"
  cp "$root/usr/share/parvolenkista/PrgData/Sertifika.fr3" "$samples/Sertifika.fr3"
  cp "$root/usr/share/parvolenkista/PrgData/Sertifika.fr3" "$samples/sablon"
  # A transfer file as the package's own tool writes it.
  printf '%s' '<?xml version="1.0" standalone="yes"?><DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname="Adi" fieldtype="string" WIDTH="20"/></FIELDS><PARAMS/></METADATA><ROWDATA><ROW Adi="Ayşe"/></ROWDATA></DATAPACKET>' \
    >"$samples/ogrenci.xml"
  "$root/usr/bin/parvolenkista-tool" xml2cds "$samples/ogrenci.xml" "$samples/ogrenciler.cds"
  cp "$samples/ogrenciler.cds" "$samples/aktarim"
  local cases=(
    "Sertifika.fr3 application/x-parvolenkista-template"
    "sablon application/x-parvolenkista-template"
    "ogrenciler.cds application/x-parvolenkista-transfer"
    "aktarim application/x-parvolenkista-transfer"
    "ogrenci.xml application/xml"
  )
  local sample expected type
  for case in "${cases[@]}"; do
    read -r sample expected <<<"$case"
    type=$(XDG_DATA_HOME=$check/no-user-data XDG_DATA_DIRS=$share:/usr/share \
           gio info -a standard::content-type "$samples/$sample" | sed -n 's/^ *standard::content-type: //p')
    echo "$sample: $type"
    [[ $type == "$expected" ]] || fail "$sample is taken for $type, not $expected"
  done
}

check_lintian() {
  # Errors fail the check; warnings and notes are printed for the reader.
  lintian --pedantic --display-experimental --fail-on error "$(package_file)" || fail "lintian reports errors"
  echo "lintian: no errors"
}

end_start_check() {
  local status=$?
  # Whatever stopped the check, the program's own words are shown.
  if ((status)) && [[ -s $1/program.log ]]; then
    echo "what the program printed:"
    cat "$1/program.log"
  fi
  kill "${VIRTUAL_DISPLAY_PIDS[@]}" 2>/dev/null || true
  chmod -R u+w "$1" 2>/dev/null || true
  rm -rf "$1"
}

# The package unpacked as it would be installed: owned by someone else, so
# read only for the user who starts the program on a virtual display. The
# program must find its templates, keep its settings and databases in the
# user's data folder and leave the program folder as it was.
check_start() {
  local work deb user_home program_folder as_user=()
  work=$(mktemp -d)
  chmod 755 "$work"
  deb=$(package_file)
  local unpacked=$work/root
  dpkg-deb -x "$deb" "$unpacked"
  chmod -R a-w "$unpacked"
  user_home=$work/home
  mkdir -p "$user_home"
  if [[ $(id -u) -eq 0 ]]; then
    # root may write anywhere: the program runs as an ordinary user.
    chown 65534:65534 "$user_home"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  fi
  program_folder=$unpacked/usr/lib/parvolenkista
  local before after
  before=$(find -L "$program_folder" -printf '%P %s %T@\n' | sort)

  start_virtual_display
  trap "end_start_check $(printf %q "$work")" EXIT

  "${as_user[@]}" env -i HOME="$user_home" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin LANG=C.UTF-8 \
    XDG_DATA_DIRS="$unpacked/usr/share:/usr/share" \
    "$unpacked/usr/bin/parvolenkista" >"$work/program.log" 2>&1 &
  local program=$!
  # The main window, by the class the desktop entry names as StartupWMClass.
  local window=
  for _ in $(seq 150); do
    window=$(wmctrl -lx 2>/dev/null | awk '$3 ~ /\.Parvolenkista$/ { print $1; exit }')
    [[ -n $window ]] && break
    kill -0 "$program" 2>/dev/null || break
    sleep 0.2
  done
  [[ -n $window ]] || { cat "$work/program.log"; fail "the program's window did not appear"; }
  sleep 1
  # The screenshot is for a person to look at, not a check.
  if import -window root "$check/screenshot.png"; then
    echo "screenshot: $check/screenshot.png"
  else
    echo "no screenshot: import could not read the screen"
  fi
  xprop -id "$window" WM_CLASS _NET_WM_NAME

  local data=$user_home/.local/share/Parvolenkista
  for template in "$unpacked"/usr/share/parvolenkista/PrgData/*.fr3; do
    cmp "$template" "$data/PrgData/$(basename "$template")" \
      || fail "the template $(basename "$template") was not copied to the user's data folder"
  done
  [[ -d $data/Ortak ]] || fail "the common database was not made in the user's data folder"

  # Closed as the user closes it, it writes its settings.
  wmctrl -i -c "$window"
  local status=0
  for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.2; done
  kill -0 "$program" 2>/dev/null && fail "the program did not end when its window was closed"
  wait "$program" || status=$?
  [[ $status -eq 0 ]] || { cat "$work/program.log"; fail "the program ended with status $status"; }
  [[ -f $data/Parvolenkista.ini ]] || fail "the settings file was not written to the user's data folder"
  after=$(find -L "$program_folder" -printf '%P %s %T@\n' | sort)
  [[ $before == "$after" ]] || fail "the program folder changed: $(diff <(echo "$before") <(echo "$after"))"
  echo "user's data folder:"
  (cd "$data" && find . -maxdepth 2 | sort)
}

case $part in
  build) make_package ;;
  control) check_control ;;
  desktop-entry) check_desktop_entry ;;
  appstream) check_appstream ;;
  file-types) check_file_types ;;
  lintian) check_lintian ;;
  start) check_start ;;
  *) fail "unknown part $part" ;;
esac
