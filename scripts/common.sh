# Shared by ./run and ./test: install missing Debian packages, build.
# shellcheck shell=bash

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build"

# What building and testing the program needs. The package target draws the
# icons with rsvg-convert and has dpkg-shlibdeps (dpkg-dev, file) find the
# libraries the executables need. The report layer writes PDF through cairo,
# which embeds JPEG photos as they are; QR codes through libqrencode; the
# support tool reads scanned QR codes through zbar.
BUILD_PACKAGES=(
  cmake ninja-build g++
  qt6-base-dev qt6-svg-dev libgl-dev qt6-translations-l10n
  libqt6sql6-sqlite libqt6sql6-psql libpq-dev libsqlite3-dev libsodium-dev pkg-config
  libgsf-1-dev openssl
  libcairo2-dev libqrencode-dev libzbar-dev
  python3-markdown
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-liberation2
  librsvg2-bin dpkg-dev file
)
# What the tests need besides.
# The workbook tests check files against python3-xlrd, xlwt, openpyxl and LibreOffice.
# The report tests read printed PDF files back with poppler-utils (pdftotext, pdfimages, pdftoppm)
# and barcodes on the rendered pages with zbarimg (zbar-tools)
# and have LibreOffice Writer print the RTF export. bench_report measures against python3-reportlab.
# The package checks validate with desktop-file-utils, appstream and lintian,
# read file types with shared-mime-info and gio, and close the program's
# window with wmctrl (besides the display packages below).
TEST_PACKAGES=(postgresql-15 sqlite3 python3-xlrd python3-xlwt python3-openpyxl libreoffice-calc libreoffice-writer
  poppler-utils python3-reportlab zbar-tools
  desktop-file-utils appstream lintian shared-mime-info libglib2.0-bin wmctrl)
# What showing the program on a machine without a display needs.
DISPLAY_PACKAGES=(xvfb xauth openbox x11-utils imagemagick)

# Installs the packages that are missing; `apt-get update` runs once.
ensure_packages() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
      || missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  if [[ $(id -u) -ne 0 ]]; then
    echo "Missing packages: ${missing[*]}. Run as root to install them." >&2
    exit 1
  fi
  echo "Installing ${missing[*]}"
  if [[ -z ${APT_UPDATED:-} ]]; then
    apt-get update -qq
    APT_UPDATED=1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Starts a virtual display (Xvfb, on a display number it finds free) with a
# window manager, and exports DISPLAY. The caller ends the two processes,
# whose ids are in VIRTUAL_DISPLAY_PIDS.
start_virtual_display() {
  local number_file
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  VIRTUAL_DISPLAY_PIDS=($!)
  for _ in $(seq 100); do [[ -s $number_file ]] && break; sleep 0.1; done
  export DISPLAY=":$(<"$number_file")"
  rm -f "$number_file"
  for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
  openbox >/dev/null 2>&1 &
  VIRTUAL_DISPLAY_PIDS+=($!)
  # The window manager draws the caption; wait until it has taken the screen.
  for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
}

build() {
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD" -j"$(nproc)"
}
