#!/bin/bash
# kaleno-cli batch: one notice per row of a list, bad rows listed at the end
# without stopping the run, the same outputs with one process or two.
. "$(dirname "$0")/lib.sh"

design="$KALENO_SOURCE_DIR/data/Vzory/vzor01.kaleno"

# 20 rows saved by a Czech spreadsheet (Windows-1250, ';'); row 7 has a day
# that does not exist, row 14 lacks a field.
{
  echo "UDAJE.TITUL;UDAJE.JMENO;UDAJE.NAROZENI;UDAJE.UMRTI"
  for i in $(seq 1 20); do
    death="$(printf '%02d' $i).11.2026"
    [ $i -eq 7 ] && death="30.02.2026"
    if [ $i -eq 14 ]; then echo "pan;Řehoř Číž $i"; continue; fi
    echo "paní;Růžena Šťastná $i;01.03.1940;$death"
  done
} | iconv -f UTF-8 -t WINDOWS-1250 >"$work/list.csv"

for jobs in 1 2; do
  out="$work/out$jobs"
  expect_exit 1 "$cli" batch "$design" --values "$work/list.csv" --out "$out" --jobs $jobs
  [ -s "$work/out" ] && fail "a failed batch printed on stdout"
  expect_eq "$(ls "$out" | wc -l)" "18" "outputs with --jobs $jobs"
  grep -q "Vytvořeno parte: 18 z 20" "$work/err" || fail "no summary: $(cat "$work/err")"
  grep -q "záznam 7 (řádek 8) Ruzena-Stastna-7: UDAJE.UMRTI „30.02.2026“ není datum" "$work/err" ||
    fail "row 7 not named with --jobs $jobs: $(cat "$work/err")"
  # The row short of a field is named by the name it has, not by its number.
  grep -q "záznam 14 (řádek 15) Rehor-Ciz-14: řádek má jiný počet polí (2) než záhlaví (4)" \
    "$work/err" || fail "row 14 not named with --jobs $jobs: $(cat "$work/err")"
  [ -f "$out/Ruzena-Stastna-20.pdf" ] || fail "no notice of row 20 with --jobs $jobs"
  if command -v pdftotext >/dev/null; then
    grep -q "Růžena Šťastná 3" <(pdftotext "$out/Ruzena-Stastna-3.pdf" -) ||
      fail "the Windows-1250 name did not reach the notice"
  fi
done
cmp -s <(ls "$work/out1") <(ls "$work/out2") || fail "one process and two made other files"

# A JSON list, pictures, file names from a column of its own; all rows good.
cat >"$work/list.json" <<'JSON'
[{"UDAJE.JMENO": "Jan Novák", "SOUBOR": "zakazka-1"},
 {"UDAJE.JMENO": "Marie Nováková", "SOUBOR": "zakazka-2"}]
JSON
expect_exit 0 "$cli" batch "$design" --values "$work/list.json" --out "$work/json" \
  --format png --name-column SOUBOR
grep -q "Vytvořeno parte: 2 z 2" "$work/out" || fail "summary: $(cat "$work/out")"
grep -q "SOUBOR" "$work/out" || fail "the code no field has is not mentioned"
[ "$(head -c 4 "$work/json/zakazka-2.png" | tail -c 3)" = "PNG" ] || fail "zakazka-2.png is no PNG"

# Names with Czech quotes and rows without dates: the file named by the
# letters of the name, and nothing printed of a line whose values are all
# missing (no lone ":" after the missing heading of the survivors, no "*  †").
printf 'UDAJE.TITUL;UDAJE.JMENO;UDAJE.NAROZENI;UDAJE.UMRTI\npan;Jindřich „Jindra“ Tupý;;\n' \
  >"$work/quotes.csv"
expect_exit 0 "$cli" batch "$KALENO_SOURCE_DIR/data/Vzory/vzor02.kaleno" --values "$work/quotes.csv" \
  --out "$work/quotes"
expect_eq "$(ls "$work/quotes")" "Jindrich-Jindra-Tupy.pdf" "file name of a name with quotes"
if command -v pdftotext >/dev/null; then
  text=$(pdftotext "$work/quotes/Jindrich-Jindra-Tupy.pdf" -)
  grep -qF "Jindřich „Jindra“ Tupý" <<<"$text" || fail "the name with quotes is not printed"
  lone=$(grep -E '^[[:space:]]*[[:punct:]*†][[:space:][:punct:]*†]*$' <<<"$text")
  [ -z "$lone" ] || fail "a line of punctuation alone is printed: '$lone'"
fi

# Wrong use and a design that cannot be read.
expect_exit 2 "$cli" batch "$design" --values "$work/list.json" --out "$work/x" --format gif
expect_exit 2 "$cli" batch "$design" --values "$work/list.json" --out "$work/x" --jobs 0
expect_exit 2 "$cli" batch "$design" --out "$work/x"
echo "not a notice" >"$work/broken.kaleno"
expect_exit 1 "$cli" batch "$work/broken.kaleno" --values "$work/list.json" --out "$work/x"
[ -e "$work/x" ] && fail "a broken design still made the output folder"
expect_exit 1 "$cli" batch "$design" --values "$work/missing.csv" --out "$work/x"

finish
