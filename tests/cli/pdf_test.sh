#!/bin/bash
# kaleno-cli render --out X.pdf: one page of the paper's size, the values as
# searchable text, pictures without JPEG loss, and the same look as the PNG.
. "$(dirname "$0")/lib.sh"

notice="$data/render/notice.kaleno"
mkdir -p "$KALENO_DATA_DIR/Images/symboly"
cp "$data/render/kriz.png" "$KALENO_DATA_DIR/Images/symboly/"
cp "$data/render/foto.jpg" "$KALENO_DATA_DIR/"

expect_exit 0 "$cli" render "$notice" --out "$work/notice.pdf" \
  --values "$data/render/notice_values.json" --set UDAJE.JMENO="Anežka Šťastná"
[ -s "$work/out" ] && fail "render printed on stdout"
[ "$(head -c 5 "$work/notice.pdf")" = "%PDF-" ] || fail "not a PDF"

if command -v pdfinfo >/dev/null; then
  pdfinfo "$work/notice.pdf" >"$work/info" 2>"$work/info.err" || fail "pdfinfo failed"
  [ -s "$work/info.err" ] && fail "pdfinfo complains: $(cat "$work/info.err")"
  expect_eq "$(awk '/^Pages:/ {print $2}' "$work/info")" "1" "page count"
  expect_eq "$(awk -F': *' '/^Page size:/ {print $2}' "$work/info")" "595.276 x 841.89 pts (A4)" "page size"

  text=$(pdftotext "$work/notice.pdf" -)
  for want in "Anežka Šťastná" "3. března 1936" "příbuzným, přátelům"; do
    grep -qF "$want" <<<"$text" || fail "text '$want' not extracted"
  done
  pdfimages -list "$work/notice.pdf" | grep -q " jpeg " && fail "a picture was stored as JPEG"

  # The rasterised page looks like the PNG export (mean grey difference at 210 px wide).
  expect_exit 0 "$cli" render "$notice" --out "$work/notice.png" \
    --values "$data/render/notice_values.json" --set UDAJE.JMENO="Anežka Šťastná"
  if command -v convert >/dev/null && convert -version >/dev/null 2>&1; then
    pdftoppm -png -scale-to-x 2100 -scale-to-y 2970 -singlefile "$work/notice.pdf" "$work/page"
    diff=$(convert "$work/page.png" "$work/notice.png" -colorspace gray -resize 210x \
      -compose difference -composite -format '%[fx:mean*255]' info:)
    awk -v d="$diff" 'BEGIN { exit !(d < 4) }' || fail "PDF page differs from the PNG ($diff)"
  fi
else
  echo "pdfinfo missing (poppler-utils): page checks skipped" >&2
fi

# Landscape paper gives a landscape page; --width has no meaning for a PDF.
sed 's/innerWidth="2100" innerHeight="2970"/innerWidth="2970" innerHeight="2100"/' "$notice" >"$work/wide.kaleno"
expect_exit 0 "$cli" render "$work/wide.kaleno" --out "$work/wide.pdf"
if command -v pdfinfo >/dev/null; then
  expect_eq "$(pdfinfo "$work/wide.pdf" | awk -F': *' '/^Page size:/ {print $2}')" "841.89 x 595.276 pts (A4)" "landscape"
fi
expect_exit 2 "$cli" render "$notice" --out "$work/small.pdf" --width 500
[ -e "$work/small.pdf" ] && fail "a refused render wrote a file"

# A failed write leaves an existing file whole.
echo "old" >"$work/keep.pdf"
chmod a-w "$work"
if [ ! -w "$work" ]; then
  expect_exit 1 "$cli" render "$notice" --out "$work/keep.pdf"
  expect_eq "$(cat "$work/keep.pdf")" "old" "old file kept"
fi
chmod u+w "$work"

finish
