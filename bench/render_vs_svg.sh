#!/bin/bash
# Compares "kaleno-cli render" of the realistic benchmark notice to a full-size
# JPEG with rsvg-convert rendering the same page written as SVG (frames, the
# line, the two pictures and the text lines at the positions kaleno-cli lays
# them out), and reports the peak memory of kaleno-cli.
#   bench/render_vs_svg.sh [path/to/kaleno-cli]     (default build-bench-render)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$here/build-bench-render/src/app/kaleno-cli}
data=$here/tests/data/render
runs=${RUNS:-10}
command -v rsvg-convert >/dev/null || { echo "rsvg-convert missing (package librsvg2-bin)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen KALENO_DATA_DIR="$work/data"
mkdir -p "$KALENO_DATA_DIR/Images"
cp "$data/kriz.png" "$data/foto.jpg" "$KALENO_DATA_DIR/Images/"

# The same page as SVG: 2100 x 2970, pictures embedded, text as laid out.
b64() { base64 -w0 "$1"; }
cat >"$work/notice.svg" <<SVG
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="2100" height="2970">
<rect width="2100" height="2970" fill="white"/>
<rect x="63" y="63" width="1974" height="2844" fill="none" stroke="black" stroke-width="6"/>
<rect x="110" y="110" width="1880" height="2750" fill="none" stroke="black" stroke-width="2"/>
<rect x="500" y="1700" width="1100" height="4" fill="#404040"/>
<image x="960" y="170" width="180" height="240" xlink:href="data:image/png;base64,$(b64 "$data/kriz.png")"/>
<image x="820" y="820" width="460" height="575" xlink:href="data:image/jpeg;base64,$(b64 "$data/foto.jpg")"/>
<g font-family="Liberation Serif" font-size="45" text-anchor="middle">
<text x="1050" y="510">S bolestí v srdci oznamujeme všem příbuzným, přátelům a známým, že nás dne 11. dubna</text>
<text x="1050" y="560">2023 ve věku 87 let navždy opustil náš milovaný manžel, tatínek, dědeček, bratr a strýc</text>
<text x="1050" y="1560" font-size="120" font-weight="bold">Josef Dvořák</text>
<text x="1050" y="1670" font-size="43" font-style="italic">3. března 1936 – 11. dubna 2023</text>
<text x="1050" y="1810" font-size="40">Poslední rozloučení se zesnulým se uskuteční v pátek 14. dubna 2023 ve 13 hodin v obřadní síni</text>
<text x="1050" y="1856" font-size="40">krematoria v Brně. Místo květin prosíme o tichou vzpomínku. Zároveň děkujeme všem, kteří se s ním</text>
<text x="1050" y="1902" font-size="40">přijdou rozloučit, a všem, kteří mu v posledních dnech pomáhali a stáli při něm v těžkých chvílích</text>
<text x="1050" y="1948" font-size="40">nemoci.</text>
SVG
y=2160
for line in "Kdo v srdci žije, neumírá." "Odešel jsi tiše, jak osud si přál," "v našich srdcích žiješ dál." \
  "Tvá práce, láska a dobrota" "zůstanou s námi navždy." "Děkujeme za vše."; do
  echo "<text x=\"1050\" y=\"$y\" font-size=\"37\" font-style=\"italic\">$line</text>" >>"$work/notice.svg"
  y=$((y + 40))
done
y=2440
for line in "manželka Marie" "syn Petr s manželkou Hanou" "dcera Jana s manželem Karlem" \
  "vnoučata Tomáš, Eliška, Štěpán a Anežka" "bratr Jiří s rodinou" "sestra Věra s rodinou" \
  "švagrová Ludmila" "synovci Pavel a Martin s rodinami" "neteř Lenka s rodinou" "kmotřenec Ondřej" \
  "a ostatní příbuzní, přátelé a sousedé"; do
  echo "<text x=\"200\" y=\"$y\" font-size=\"37\" text-anchor=\"start\">$line</text>" >>"$work/notice.svg"
  y=$((y + 40))
done
y=2430
for line in "Za projevy soustrasti děkuje rodina. Smuteční" "obřad zajišťuje pohřební služba Klid, Husova 12," \
  "Brno, telefon 543 210 987. Parte vytištěno dne 12." "dubna 2023."; do
  echo "<text x=\"1900\" y=\"$y\" font-family=\"Liberation Sans\" font-size=\"29\" text-anchor=\"end\">$line</text>" >>"$work/notice.svg"
  y=$((y + 33))
done
echo '</g></svg>' >>"$work/notice.svg"

# best_of N CMD...: the shortest wall time of N runs, in seconds.
best_of() {
  local n=$1 best=999999 t; shift
  for _ in $(seq "$n"); do
    /usr/bin/time -o "$work/time" -f '%e' "$@" >/dev/null 2>&1
    t=$(tail -1 "$work/time")
    best=$(awk -v a="$t" -v b="$best" 'BEGIN { print (a < b) ? a : b }')
  done
  echo "$best"
}

kaleno=$(best_of "$runs" "$cli" render "$data/notice.kaleno" --out "$work/k.jpg" --values "$data/notice_values.json")
rsvg=$(best_of "$runs" sh -c "rsvg-convert -f png -o '$work/s.png' '$work/notice.svg' && convert '$work/s.png' -quality 90 '$work/s.jpg'")
rsvg_only=$(best_of "$runs" rsvg-convert -f png -o "$work/s.png" "$work/notice.svg")
/usr/bin/time -o "$work/time" -v "$cli" render "$data/notice.kaleno" --out "$work/k.jpg" \
  --values "$data/notice_values.json" >/dev/null 2>&1
peak=$(awk '/Maximum resident/ { print $6 }' "$work/time")
echo "kaleno-cli render to full-size JPEG: ${kaleno} s (best of $runs)"
echo "rsvg-convert to PNG + convert to JPEG: ${rsvg} s; rsvg-convert to PNG alone: ${rsvg_only} s"
echo "ratio kaleno / rsvg (to JPEG): $(awk -v a="$kaleno" -v b="$rsvg" 'BEGIN { printf "%.2f", a / b }')"
echo "ratio kaleno / rsvg-convert alone: $(awk -v a="$kaleno" -v b="$rsvg_only" 'BEGIN { printf "%.2f", a / b }')"
echo "kaleno-cli peak memory: $((peak / 1024)) MB"
