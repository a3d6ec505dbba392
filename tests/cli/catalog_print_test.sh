#!/usr/bin/env bash
# kaleno-cli catalog print: the print-ready PDF of a catalogue in every mode,
# page selection, the booklet's sheet order read back from the halves of each
# sheet, mirroring of even pages, and bad input that writes nothing.
source "$(dirname "$0")/lib.sh"
vzory=${KALENO_SOURCE_DIR:?}/data/Vzory
cat=$work/vzory.katalog
expect_exit 0 "$cli" catalog add "$cat" "$vzory"/vzor0{1,2,3,4,5,6}.kaleno

if ! command -v pdfinfo >/dev/null; then
  echo "pdfinfo missing (poppler-utils): catalogue print checks skipped" >&2
  finish
fi

pages() { pdfinfo "$1" | awk '/^Pages:/ {print $2}'; }
size() { pdfinfo "$1" | awk -F': *' '/^Page size:/ {print $2}'; }
# The text of a region of one PDF page, without white space (x y w h in points).
text_at() { pdftotext -f "$2" -l "$2" -x "$3" -y "$4" -W "$5" -H "$6" "$1" - | tr -d '[:space:]'; }

for mode in a4 a5 a3 booklet; do
  expect_exit 0 "$cli" catalog print "$cat" --out "$work/$mode.pdf" --mode "$mode"
  [ -s "$work/out" ] && fail "print $mode wrote on stdout"
done
expect_eq "$(pages "$work/a4.pdf")" 6 "A4 page count"
expect_eq "$(size "$work/a4.pdf")" "595.276 x 841.89 pts (A4)" "A4 paper"
expect_eq "$(pages "$work/a5.pdf")" 6 "A5 page count"
expect_eq "$(size "$work/a5.pdf")" "419.528 x 595.276 pts" "A5 paper"
expect_eq "$(pages "$work/a3.pdf")" 6 "A3 page count"
expect_eq "$(size "$work/a3.pdf")" "841.89 x 1190.55 pts (A3)" "A3 paper"
# Six pages make two sheets of two sides: page 6 is not lost.
expect_eq "$(pages "$work/booklet.pdf")" 4 "booklet sides"
expect_eq "$(size "$work/booklet.pdf")" "841.89 x 595.276 pts (A4)" "booklet paper"

# Each page's own text, from the A4 file, is found on its half of the sheets:
# side 1 = 4|1, side 2 = 2|3, side 3 = blank|5, side 4 = 6|blank.
declare -A own
for n in 1 2 3 4 5 6; do
  own[$n]=$(text_at "$work/a4.pdf" $n 0 0 596 842)
  [ -n "${own[$n]}" ] || fail "page $n has no text"
  a5=$(text_at "$work/a5.pdf" $n 0 0 420 596)
  expect_eq "$a5" "${own[$n]}" "A5 page $n text"
done
check_half() { # side half(0 left, 1 right) page (0 = blank)
  local got
  got=$(text_at "$work/booklet.pdf" "$1" $(($2 * 421)) 0 421 596)
  if [ "$3" -eq 0 ]; then
    expect_eq "$got" "" "side $1 half $2 blank"
  else
    expect_eq "$got" "${own[$3]}" "side $1 half $2 holds page $3"
  fi
}
check_half 1 0 4; check_half 1 1 1
check_half 2 0 2; check_half 2 1 3
check_half 3 0 0; check_half 3 1 5
check_half 4 0 6; check_half 4 1 0

# The stapled booklet nests its sheets: the last page on the outer sheet's
# front beside page 1, the blanks before it: 6|1, 2|blank, blank|3, 4|5.
expect_exit 0 "$cli" catalog print "$cat" --out "$work/stapled.pdf" --mode stapled
expect_eq "$(pages "$work/stapled.pdf")" 4 "stapled sides"
check_side() { # file side half page (0 = blank)
  local got
  got=$(text_at "$1" "$2" $(($3 * 421)) 0 421 596)
  if [ "$4" -eq 0 ]; then
    expect_eq "$got" "" "$1 side $2 half $3 blank"
  else
    expect_eq "$got" "${own[$4]}" "$1 side $2 half $3 holds page $4"
  fi
}
check_side "$work/stapled.pdf" 1 0 6; check_side "$work/stapled.pdf" 1 1 1
check_side "$work/stapled.pdf" 2 0 2; check_side "$work/stapled.pdf" 2 1 0
check_side "$work/stapled.pdf" 3 0 0; check_side "$work/stapled.pdf" 3 1 3
check_side "$work/stapled.pdf" 4 0 4; check_side "$work/stapled.pdf" 4 1 5

# A selection: pages 2 and 5 to 6 (and a word that adds nothing).
expect_exit 0 "$cli" catalog print "$cat" --out "$work/sel.pdf" --pages "2,5-6,slovo"
expect_eq "$(pages "$work/sel.pdf")" 3 "selected page count"
for i in 1 2 3; do
  want=$(echo "2 5 6" | cut -d' ' -f$i)
  expect_eq "$(text_at "$work/sel.pdf" $i 0 0 596 842)" "${own[$want]}" "selected page $i"
done

# Mirroring all layers changes page 2 and leaves pages 1 and 3 as they are.
expect_exit 0 "$cli" catalog print "$cat" --out "$work/mirror.pdf" --mirror all --pages 1-3
if command -v pdftoppm >/dev/null && command -v convert >/dev/null && convert -version >/dev/null 2>&1; then
  pdftoppm -png -r 20 "$work/a4.pdf" "$work/plain"
  pdftoppm -png -r 20 "$work/mirror.pdf" "$work/mir"
  same() { convert "$1" "$2" -compose difference -composite -format '%[fx:mean*255]' info:; }
  awk -v d="$(same "$work/plain-1.png" "$work/mir-1.png")" 'BEGIN { exit !(d < 0.5) }' || fail "page 1 changed by mirroring"
  awk -v d="$(same "$work/plain-3.png" "$work/mir-3.png")" 'BEGIN { exit !(d < 0.5) }' || fail "page 3 changed by mirroring"
  awk -v d="$(same "$work/plain-2.png" "$work/mir-2.png")" 'BEGIN { exit !(d > 1) }' || fail "page 2 not mirrored"
fi

# Bad input: a message, nothing written.
echo "keep" >"$work/keep.pdf"
expect_exit 2 "$cli" catalog print "$cat" --out "$work/keep.pdf" --mode a6
expect_exit 2 "$cli" catalog print "$cat" --out "$work/keep.pdf" --mirror some
expect_exit 2 "$cli" catalog print "$cat" --out "$work/keep.pdf" --pages slovo
expect_exit 2 "$cli" catalog print "$cat" --out "$work/keep.png"
expect_exit 2 "$cli" catalog print "$cat"
expect_exit 1 "$cli" catalog print "$cat" --out "$work/keep.pdf" --pages 7-9
expect_exit 1 "$cli" catalog print "$work/missing.katalog" --out "$work/keep.pdf"
expect_eq "$(cat "$work/keep.pdf")" "keep" "a refused print wrote"
finish
