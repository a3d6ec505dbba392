#!/bin/bash
# kaleno-cli envelopes and labels: PDFs of the right pages from a list of 20
# addresses in UTF-8 and in Windows-1250, the sender from --sender, and a
# broken list or a wrong call refused without any output file.
. "$(dirname "$0")/lib.sh"

notice="$data/render/notice.kaleno"
list="$data/mailing/adresy.csv"
iconv -f UTF-8 -t WINDOWS-1250 <(tail -c +4 "$list") >"$work/adresy-1250.csv" || fail "iconv"

pages() { pdfinfo "$1" | awk '/^Pages:/ {print $2}'; }
size() { pdfinfo "$1" | awk -F': *' '/^Page size:/ {print $2}'; }

expect_exit 0 "$cli" envelopes "$notice" --addresses "$list" --format dl --out "$work/dl.pdf" \
  --sender "Pohřební služba Klid, Hlavní 8, 110 00 Praha 1"
[ -s "$work/out" ] && fail "envelopes printed on stdout"
expect_exit 0 "$cli" envelopes "$notice" --addresses "$work/adresy-1250.csv" --format C6 \
  --out "$work/c6.pdf"
expect_exit 0 "$cli" labels "$notice" --addresses "$work/adresy-1250.csv" --layout 3x8 \
  --start 10 --out "$work/labels.pdf"
expect_exit 0 "$cli" labels "$notice" --addresses "$list" --layout 2x8 --out "$work/labels2.pdf"

if command -v pdfinfo >/dev/null; then
  expect_eq "$(pages "$work/dl.pdf")" "20" "DL pages"
  expect_eq "$(size "$work/dl.pdf")" "623.622 x 311.811 pts" "DL size"
  expect_eq "$(size "$work/c6.pdf")" "459.213 x 323.15 pts" "C6 size"
  expect_eq "$(pages "$work/labels.pdf")" "2" "3x8 from label 10: 15 + 5"
  expect_eq "$(pages "$work/labels2.pdf")" "2" "2x8: 16 + 4"
  text=$(pdftotext "$work/dl.pdf" -)
  for want in "Zdeňka Kučerová" "586 01 Jihlava" "Pohřební služba Klid" "110 00 Praha 1"; do
    grep -qF "$want" <<<"$text" || fail "envelope text '$want' missing"
  done
  # Windows-1250 input comes out as the same Czech letters.
  grep -qF "Květoslava Doležalová" <<<"$(pdftotext "$work/labels.pdf" -)" ||
    fail "Windows-1250 list not decoded"
  # The last envelope is the last address.
  grep -qF "Doležalová" <<<"$(pdftotext -f 20 -l 20 "$work/dl.pdf" -)" || fail "last envelope"
fi

# Without --sender: the orderer's name and address saved in the notice, or no
# sender at all when the notice has none (never the mark of an empty value).
vzor="$KALENO_SOURCE_DIR/data/Vzory/vzor01.kaleno"
expect_exit 0 "$cli" envelopes "$data/mailing/orderer.kaleno" --addresses "$list" --format dl \
  --out "$work/orderer.pdf"
expect_exit 0 "$cli" envelopes "$vzor" --addresses "$list" --format dl --out "$work/nosender.pdf"
expect_exit 0 "$cli" envelopes "$vzor" --addresses "$list" --format dl --out "$work/empty.pdf" \
  --sender ""
if command -v pdftotext >/dev/null; then
  first=$(pdftotext -l 1 "$work/orderer.pdf" -)
  for want in "Marta Dvořáková" "Lipová 12" "602 00 Brno"; do
    grep -qF "$want" <<<"$first" || fail "the saved orderer's '$want' is not the sender"
  done
  grep -qF '\e' <(pdftotext "$work/nosender.pdf" -) && fail "an empty value printed as the sender"
  expect_eq "$(pdftotext -l 1 "$work/nosender.pdf" -)" "$(pdftotext -l 1 "$work/empty.pdf" -)" \
    "a notice without an orderer gives envelopes without a sender"
fi

# A long street takes smaller type, then wraps, keeping its house number; an
# address that does not fit even so is printed shortened and named on stdout.
{
  echo "Jméno;Ulice;PSČ;Obec"
  echo "Bohumila Křenková;Nábřeží Bratří Čapků u Zimního stadionu a sportovní haly Tatranu 1234/56a;46001;Liberec"
  echo "Nejneobhospodařovávatelnějšímunejneobhospodařovávatelnější;Lipová 12;60200;Brno"
} >"$work/long.csv"
for layout in 3x8 3x7; do
  expect_exit 0 "$cli" labels "$notice" --addresses "$work/long.csv" --layout $layout \
    --out "$work/long-$layout.pdf"
  expect_eq "$(cat "$work/out")" \
    "2. adresa (Nejneobhospodařovávatelnějšímunejneobhospodařovávatelnější): nevejde se na štítek ani písmem 7 bodů, vytištěna zkrácená" \
    "the address that does not fit on a $layout label"
  if command -v pdftotext >/dev/null; then
    text=$(pdftotext "$work/long-$layout.pdf" - | tr '\n' ' ')
    grep -qF "Tatranu 1234/56a" <<<"$text" || fail "$layout: the house number is lost: $text"
  fi
done

# An incomplete address is printed all the same and named on stdout.
printf 'Jméno;Ulice;PSČ;Obec\nJan Novák;Lipová 12;;Brno\n' >"$work/incomplete.csv"
expect_exit 0 "$cli" labels "$notice" --addresses "$work/incomplete.csv" --layout 3x8 \
  --out "$work/incomplete.pdf"
expect_eq "$(cat "$work/out")" "řádek 2 (Jan Novák): chybí PSČ" "incomplete address named"
[ -s "$work/incomplete.pdf" ] || fail "incomplete address not printed"

# A broken list: a clear message, exit 1, no file.
printf 'Jméno;Ulice;PSČ;Obec\n"Jan Novák;Lipová 12;60200;Brno\n' >"$work/broken.csv"
expect_exit 1 "$cli" envelopes "$notice" --addresses "$work/broken.csv" --format dl \
  --out "$work/broken.pdf"
grep -qF "řádku 2" "$work/err" || fail "no line in the message: $(cat "$work/err")"
[ -e "$work/broken.pdf" ] && fail "a broken list wrote a file"
expect_exit 1 "$cli" labels "$notice" --addresses "$work/missing.csv" --layout 3x8 \
  --out "$work/missing.pdf"

# Wrong calls.
expect_exit 2 "$cli" envelopes "$notice" --addresses "$list" --format b4 --out "$work/x.pdf"
expect_exit 2 "$cli" labels "$notice" --addresses "$list" --layout 4x10 --out "$work/x.pdf"
expect_exit 2 "$cli" labels "$notice" --addresses "$list" --layout 2x8 --start 17 --out "$work/x.pdf"
expect_exit 2 "$cli" labels "$notice" --addresses "$list" --layout 3x8 --out "$work/x.png"
expect_exit 2 "$cli" envelopes "$notice" --format dl --out "$work/x.pdf"
expect_exit 2 "$cli" labels "$notice" --addresses "$list" --layout 3x8 --sender "X" --out "$work/x.pdf"
[ -e "$work/x.pdf" ] && fail "a refused call wrote a file"

finish
