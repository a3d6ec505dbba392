#!/usr/bin/env bash
# Thumbnails of 500 photographs (3000 x 2000 JPEGs) from a cold cache: the
# image browser's three workers against a parallel `vips thumbnail` run over
# the same files with the same size (160 pixels, PNG), three at a time; then
# the warm cache and the search of a 100,000-file tree.
#   bench/thumbnails_vs_vips.sh [build-bench/bench/bench_image_browser]
set -euo pipefail
bench=${1:-build-bench/bench/bench_image_browser}
photos=${KALENO_BENCH_PHOTOS:-/tmp/kaleno-bench-photos}
export KALENO_BENCH_PHOTOS=$photos QT_QPA_PLATFORM=offscreen
"$bench" --benchmark_filter='ThumbnailsColdCache|ThumbnailsWarmCache|SearchTree100k'
out=$(mktemp -d)
start=$(date +%s.%N)
ls "$photos"/*.jpg | xargs -P 3 -I{} sh -c 'vips thumbnail "$1" "$2/$(basename "$1" .jpg).png" 160' _ {} "$out"
end=$(date +%s.%N)
echo "vips thumbnail, 3 in parallel: $(echo "($end - $start) * 1000" | bc | cut -d. -f1) ms for $(ls "$out" | wc -l) files"
rm -rf "$out"
