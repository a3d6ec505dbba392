#!/bin/bash
# PDF for a print shop: the page grows by the bleed and the room of the crop
# marks, the boxes tell where the paper and the bleed are, whatever touches the
# paper's edge goes on into the bleed, the marks stay outside it; A5 and DL
# pages have their exact sizes.
. "$(dirname "$0")/lib.sh"

command -v pdfinfo >/dev/null || { echo "pdfinfo missing (poppler-utils): test skipped" >&2; exit 0; }
edge="$data/printshop/edge.kaleno"
sample="$KALENO_SOURCE_DIR/data/Vzory/vzor01.kaleno"

box() { awk -v b="$2:" '$1 == b { printf "%s %s %s %s", $2, $3, $4, $5 }' "$1"; }

expect_exit 0 "$cli" render "$edge" --out "$work/shop.pdf" --bleed 3 --crop-marks
pdfinfo -box "$work/shop.pdf" >"$work/boxes"
# A4 (595.28 x 841.89 pt) plus 3 mm of bleed and 7 mm for the marks each side.
expect_eq "$(box "$work/boxes" MediaBox)" "0.00 0.00 651.97 898.58" "media box"
expect_eq "$(box "$work/boxes" TrimBox)" "28.35 28.35 623.62 870.24" "trim box"
expect_eq "$(box "$work/boxes" BleedBox)" "19.84 19.84 632.13 878.74" "bleed box"

if command -v convert >/dev/null && convert -version >/dev/null 2>&1; then
  # 4 pixels per point: a crop mark is about one pixel wide.
  pdftoppm -r 288 -png -singlefile "$work/shop.pdf" "$work/shop"
  pixel() { convert "$work/shop.png" -format "%[fx:int(255*p{$1,$2}.$3)]" info:; }
  darkest() { convert "$work/shop.png" -crop "$1" +repage -format '%[fx:int(255*minima.intensity)]' info:; }
  # The frame on the paper's edge goes on into the bleed's corner ...
  [ "$(pixel 88 88 r)" -lt 40 ] || fail "the frame does not reach into the bleed"
  # ... the blue box at the left edge too (at 150 mm, 1.5 mm out into the bleed;
  # printed in cyan and magenta, a deep blue on screen) ...
  [ "$(pixel 96 1814 b)" -gt 120 ] && [ "$(pixel 96 1814 r)" -lt 90 ] ||
    fail "the box at the edge does not reach into the bleed"
  # ... but nothing lies beyond the bleed except the marks.
  [ "$(pixel 60 300 r)" -gt 240 ] || fail "something is drawn outside the bleed"
  # The top left marks: a horizontal one on the paper's top edge, 3 to 8 mm
  # left of it, and a vertical one on its left edge above it.
  [ "$(darkest 10x9+40+109)" -lt 100 ] || fail "no horizontal crop mark at the top left"
  [ "$(darkest 9x10+109+40)" -lt 100 ] || fail "no vertical crop mark at the top left"
fi

# The print shop's file is a PDF/X-1a with its output intent, fonts embedded
# as subsets, and black as black ink alone: a notice without a photograph uses
# no cyan, magenta or yellow, while a coloured item keeps its colour.
if command -v gs >/dev/null; then
  expect_exit 0 "$cli" render "$sample" --out "$work/pdfx.pdf" --bleed 3 --crop-marks
  grep -aq "/GTS_PDFXVersion *(PDF/X-1:2001)" "$work/pdfx.pdf" || fail "no PDF/X version key"
  grep -aq "/GTS_PDFXConformance *(PDF/X-1a:2001)" "$work/pdfx.pdf" || fail "no PDF/X conformance key"
  grep -aq "/OutputIntents" "$work/pdfx.pdf" || fail "no output intent"
  grep -aq "/DestOutputProfile" "$work/pdfx.pdf" || fail "the output intent has no profile"
  pdffonts "$work/pdfx.pdf" | awk 'NR > 2 && ($(NF-4) != "yes" || $(NF-3) != "yes") { bad = 1 }
    END { exit bad }' || fail "a font is not embedded as a subset"
  [ "$(pdffonts "$work/pdfx.pdf" | awk 'NR > 2' | wc -l)" -gt 0 ] || fail "the text became a picture"
  ink() { gs -q -o - -sDEVICE=inkcov "$1" | awk '{ printf "%s %s %s %s", $1, $2, $3, $4 }'; }
  read -r c m y k <<<"$(ink "$work/pdfx.pdf")"
  expect_eq "$c $m $y" "0.00000 0.00000 0.00000" "cyan, magenta and yellow of a black notice"
  awk -v k="$k" 'BEGIN { exit !(k > 0.01) }' || fail "the black notice has no black ink: $k"
  read -r c m y k <<<"$(ink "$work/shop.pdf")"
  awk -v c="$c" -v m="$m" 'BEGIN { exit !(c > 0.001 && m > 0.001) }' ||
    fail "the blue box lost its colour: $c $m"
  # Neither the plain PDF nor a proof is a PDF/X.
  expect_exit 0 "$cli" render "$sample" --out "$work/rgb.pdf"
  ! grep -aq "GTS_PDFX" "$work/rgb.pdf" || fail "a plain PDF was made a PDF/X"
fi

# Without the options the page is the paper, with no boxes of a print shop.
expect_exit 0 "$cli" render "$edge" --out "$work/plain.pdf"
pdfinfo -box "$work/plain.pdf" >"$work/plain"
expect_eq "$(box "$work/plain" MediaBox)" "0.00 0.00 595.28 841.89" "plain media box"
expect_eq "$(box "$work/plain" TrimBox)" "0.00 0.00 595.28 841.89" "plain trim box"

# The marks stop where the bleed begins (a notice whose frame keeps off the edge).
expect_exit 0 "$cli" render "$sample" --out "$work/marks.pdf" --bleed 3 --crop-marks
if command -v convert >/dev/null && convert -version >/dev/null 2>&1; then
  pdftoppm -r 288 -png -singlefile "$work/marks.pdf" "$work/marks"
  darkest_of() { convert "$work/marks.png" -crop "$1" +repage -format '%[fx:int(255*minima.intensity)]' info:; }
  [ "$(darkest_of 30x3+81+112)" -gt 200 ] || fail "a crop mark reaches into the bleed"
  [ "$(darkest_of 30x3+20+112)" -lt 100 ] || fail "no crop mark before the bleed"
fi

# A5 and DL.
expect_exit 0 "$cli" render "$sample" --out "$work/a5.pdf" --paper a5
expect_eq "$(pdfinfo "$work/a5.pdf" | awk -F': *' '/^Page size/ {print $2}')" "419.528 x 595.276 pts" "A5 page"
expect_exit 0 "$cli" render "$sample" --out "$work/dl.pdf" --paper dl
expect_eq "$(pdfinfo "$work/dl.pdf" | awk -F': *' '/^Page size/ {print $2}')" "280.63 x 595.276 pts" "DL page"
expect_exit 0 "$cli" render "$sample" --out "$work/dl.png" --paper dl
expect_exit 0 "$cli" info "$sample"
[ "$(head -c 24 "$work/dl.png" | tail -c 8 | od -An -tu1 | tr -s ' ')" = " 0 0 3 222 0 0 8 52" ] ||
  fail "the DL picture is not 990 x 2100 pixels"
grep -q "Josef Dvořák" <(pdftotext "$work/dl.pdf" -) || fail "the DL notice lost its name"

# Another paper keeps the design's proportions: each picture has the same
# ratio of horizontal to vertical resolution as on the design's own paper
# (pdfimages' x-ppi / y-ppi), the sheet scaled to fit and centred.
ppi_ratios() { pdfimages -list "$1" | awk 'NR > 2 && $3 == "image" { printf "%.2f ", $13 / $14 }'; }
for case in "vzor01 dl" "vzor01 a4-landscape" "vzor05 dl" "vzor05 a4" "vzor05 a5"; do
  read -r design paper <<<"$case"
  notice="$KALENO_SOURCE_DIR/data/Vzory/$design.kaleno"
  expect_exit 0 "$cli" render "$notice" --out "$work/$design-own.pdf"
  expect_exit 0 "$cli" render "$notice" --out "$work/$design-$paper.pdf" --paper "$paper"
  own="$(ppi_ratios "$work/$design-own.pdf")"
  [ -n "$own" ] || fail "$design has no picture to compare"
  expect_eq "$(ppi_ratios "$work/$design-$paper.pdf")" "$own" "picture proportions of $design on $paper"
done
# The landscape design on an upright A4: as wide as the paper, centred from top to bottom.
expect_exit 0 "$cli" render "$KALENO_SOURCE_DIR/data/Vzory/vzor05.kaleno" --out "$work/wide.png" --paper a4 --width 210
if command -v convert >/dev/null && convert -version >/dev/null 2>&1; then
  expect_eq "$(convert "$work/wide.png" -format '%w x %h' info:)" "210 x 297" "upright A4 picture"
  expect_eq "$(convert "$work/wide.png" -crop 210x70+0+0 +repage -format '%[fx:int(255*minima.intensity)]' info:)" "255" "white above the landscape sheet"
  expect_eq "$(convert "$work/wide.png" -crop 210x70+0+227 +repage -format '%[fx:int(255*minima.intensity)]' info:)" "255" "white below the landscape sheet"
  [ "$(convert "$work/wide.png" -crop 210x140+0+79 +repage -format '%[fx:int(255*minima.intensity)]' info:)" -lt 128 ] ||
    fail "the landscape sheet is not in the middle of the page"
fi

# Wrong use.
expect_exit 2 "$cli" render "$sample" --out "$work/x.png" --bleed 3
expect_exit 2 "$cli" render "$sample" --out "$work/x.pdf" --bleed 11
expect_exit 2 "$cli" render "$sample" --out "$work/x.pdf" --paper a3

finish
