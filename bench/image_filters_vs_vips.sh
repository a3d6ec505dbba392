#!/usr/bin/env bash
# The image editor's strong blur and its lightness/saturation filter on a
# 12-megapixel photograph, against vips and ImageMagick on the same picture in
# the same run. Every program reads the same JPEG and writes a JPEG; each is
# also timed copying the picture unchanged, and "work" is the difference, so
# the codecs of the three programs do not decide the comparison.
#   usage: bench/image_filters_vs_vips.sh [KALENO-CLI]   (RUNS=3 by default)
# The blur at 255 reaches 9 pixels (9 rings); vips gaussblur with sigma 4.5
# (minimum amplitude 0.2) and convert -blur 9x4.5 reach as far.
set -eu
cli=${1:-build/src/app/kaleno-cli}
runs=${RUNS:-3}
[ -x "$cli" ] || { echo "no program at $cli (build the target kaleno-cli first)" >&2; exit 2; }
command -v vips >/dev/null || { echo "vips is missing (scripts/setup-deps.sh installs libvips-tools)" >&2; exit 2; }
im=/usr/bin/convert
[ -x "$im" ] || im=$(command -v convert)
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
photo=$work/photo.jpg
# A photograph-like picture: fractal plasma, softened, with fine grain.
"$im" -seed 7 -size 4000x3000 plasma:fractal -blur 0x2 -attenuate 0.3 +noise Gaussian \
  -quality 92 "$photo"
export QT_QPA_PLATFORM=offscreen

median_ms() { # command... ; prints the median wall time of RUNS runs in ms
  local times=()
  for _ in $(seq "$runs"); do
    local t0 t1
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s%N)
    times+=($(( (t1 - t0) / 1000000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p"
}

vips_hsv() { # saturation x1.78, value x0.56, as "Sytost" 200 does in HSL
  vips sRGB2HSV "$photo" "$work/hsv.v"
  vips linear "$work/hsv.v" "$work/hsv2.v" "1 1.78 0.56" "0 0 0" --uchar
  vips HSV2sRGB "$work/hsv2.v" "$work/out_vips_hsv.jpg"
}

echo "photograph: 4000 x 3000, $(du -k "$photo" | cut -f1) KiB JPEG; median of $runs runs; load: $(cut -d' ' -f1-3 /proc/loadavg)"
k_copy=$(median_ms "$cli" image "$photo" --out "$work/k0.jpg")
v_copy=$(median_ms vips copy "$photo" "$work/v0.jpg")
m_copy=$(median_ms "$im" "$photo" "$work/m0.jpg")
k_blur=$(median_ms "$cli" image "$photo" --out "$work/k1.jpg" --blur 255)
v_blur=$(median_ms vips gaussblur "$photo" "$work/v1.jpg" 4.5)
m_blur=$(median_ms "$im" "$photo" -blur 9x4.5 "$work/m1.jpg")
k_syt=$(median_ms "$cli" image "$photo" --out "$work/k2.jpg" --saturation 200)
k_bar=$(median_ms "$cli" image "$photo" --out "$work/k3.jpg" --colourfulness 60)
v_hsv=$(median_ms vips_hsv)
m_mod=$(median_ms "$im" "$photo" -modulate 56,178,100 "$work/m2.jpg")

row() { printf '%-44s %7s ms total %7s ms work\n' "$1" "$2" "$(( $2 - $3 ))"; }
row "kaleno-cli copy (read + write)" "$k_copy" "$k_copy"
row "vips copy" "$v_copy" "$v_copy"
row "convert copy" "$m_copy" "$m_copy"
row "kaleno-cli --blur 255 (reach 9)" "$k_blur" "$k_copy"
row "vips gaussblur sigma 4.5" "$v_blur" "$v_copy"
row "convert -blur 9x4.5" "$m_blur" "$m_copy"
row "kaleno-cli --saturation 200 (Sytost)" "$k_syt" "$k_copy"
row "kaleno-cli --colourfulness 60 (Barevnost)" "$k_bar" "$k_copy"
row "vips sRGB2HSV + linear + HSV2sRGB" "$v_hsv" "$v_copy"
row "convert -modulate 56,178,100" "$m_mod" "$m_copy"
