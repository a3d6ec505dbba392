#!/bin/bash
# The QR code item: the filled address reads back from the picture and from
# the PDF, where the code is drawn as squares, not as a picture; without an
# address nothing is printed; the item survives saving.
. "$(dirname "$0")/lib.sh"

design="$KALENO_SOURCE_DIR/data/Template/Styly/Styl s QR kódem přenosu.kaleno"
values="$KALENO_SOURCE_DIR/data/Vzory/vzor01.values.json"
link="https://prenos.example.cz/rozlouceni/dvorak-2026"

command -v zbarimg >/dev/null || { echo "zbarimg missing (zbar-tools): test skipped" >&2; exit 0; }

expect_exit 0 "$cli" render "$design" --out "$work/qr.png" --values "$values" --set POHREB.ODKAZ="$link"
expect_eq "$(zbarimg -q --raw "$work/qr.png" 2>/dev/null)" "$link" "code read from the picture"

# A small picture still scans: modules keep whole pixels down to about 3 px.
expect_exit 0 "$cli" render "$design" --out "$work/small.png" --width 900 --values "$values" \
  --set POHREB.ODKAZ="$link"
expect_eq "$(zbarimg -q --raw "$work/small.png" 2>/dev/null)" "$link" "code read from a 900 px picture"

expect_exit 0 "$cli" render "$design" --out "$work/qr.pdf" --values "$values" --set POHREB.ODKAZ="$link"
expect_exit 0 "$cli" render "$design" --out "$work/none.pdf" --values "$values" --set POHREB.ODKAZ=""
if command -v pdftoppm >/dev/null; then
  pdftoppm -r 150 -png -singlefile "$work/qr.pdf" "$work/page"
  expect_eq "$(zbarimg -q --raw "$work/page.png" 2>/dev/null)" "$link" "code read from the PDF"
  expect_eq "$(pdfimages -list "$work/qr.pdf" | wc -l)" "$(pdfimages -list "$work/none.pdf" | wc -l)" \
    "pictures in the PDF with and without the code"
  pdftoppm -r 150 -png -singlefile "$work/none.pdf" "$work/empty"
  zbarimg -q "$work/empty.png" >/dev/null 2>&1 && fail "a code was printed without an address"
fi

# Saved and read again, the item is still a QR code with its placeholder.
expect_exit 0 "$cli" convert "$design" "$work/copy.kaleno"
expect_exit 0 "$cli" xml "$work/copy.kaleno"
grep -q 'class="qrcode"' "$work/out" || fail "the item lost its kind on saving"
grep -q 'PrimaryCaption="%POHREB.ODKAZ%"' "$work/out" || fail "the item lost its text on saving"

finish
