#!/usr/bin/env bash
# Installs every Debian package that building, testing, benchmarking and running
# Kaleno needs. Safe to run again: packages already present are left alone.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config clang clang-format libclang-rt-14-dev
  # Qt 6 (Core, Gui, Widgets, Network, PrintSupport)
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-qpa-plugins qt6-translations-l10n
  # Czech spell checking
  libhunspell-dev hunspell-cs
  # the image editor's scratch removal and face finding (OpenCV and its face cascades)
  libopencv-dev opencv-data
  # codecs, compression, TLS, HTTP client
  libturbojpeg0-dev libjpeg62-turbo-dev libqrencode-dev libpng-dev zlib1g-dev libssl-dev libcurl4-openssl-dev
  # the Debian package (make package: cpack's library dependencies)
  dpkg-dev file
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # fonts metric-compatible with the fonts named in documents
  fonts-liberation2 fontconfig
  # display-less runs, screenshots, PDF checks
  xvfb xauth imagemagick poppler-utils
  # the print shop's PDF/X (the program runs gs; its CMYK profile comes with it)
  ghostscript
  # rendering comparison and peak-memory figures of bench/render_vs_svg.sh
  librsvg2-bin time
  # benchmark anchors: image editor filters (vips gaussblur, colour operations)
  # and image browser thumbnails (bench/thumbnails_vs_vips.sh)
  libvips-tools
  # web server: load tests against nginx, browser test, certificates, HTTP client
  wrk nginx-light chromium openssl curl python3 zbar-tools
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup-deps: all packages present"
  exit 0
fi

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
echo "setup-deps: installed ${missing[*]}"
