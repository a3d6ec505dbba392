#!/bin/bash
# kaleno-cli render: the whole sheet as PNG or JPEG, values filled, pictures found.
. "$(dirname "$0")/lib.sh"

notice="$data/render/notice.kaleno"
mkdir -p "$KALENO_DATA_DIR/Images/symboly"
cp "$data/render/kriz.png" "$KALENO_DATA_DIR/Images/symboly/"
cp "$data/render/foto.jpg" "$KALENO_DATA_DIR/"

# size_of FILE: "WIDTH HEIGHT" of a PNG (from its header) or a JPEG (identify).
size_of() {
  if [ "$(head -c 4 "$1" | od -An -c | tr -d ' ')" = "211PNG" ]; then
    od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}'
  else
    identify -format '%w %h' "$1"
  fi
}

# Full size by default, nothing on stdout.
expect_exit 0 "$cli" render "$notice" --out "$work/full.png" --values "$data/render/notice_values.json"
[ -s "$work/out" ] && fail "render printed on stdout"
expect_eq "$(size_of "$work/full.png")" "2100 2970" "default size"

# --width keeps the aspect; JPEG by extension with a quality.
expect_exit 0 "$cli" render "$notice" --out "$work/small.jpg" --width 1050 --quality 70 \
  --set UDAJE.JMENO="Jan Novák"
expect_eq "$(size_of "$work/small.jpg")" "1050 1485" "JPEG at width 1050"
[ "$(head -c 2 "$work/small.jpg" | od -An -tx1 | tr -d ' ')" = "ffd8" ] || fail "not a JPEG"

# Values and pictures show: the name makes ink where an empty value leaves paper,
# and the picture found in the data folder covers the top centre.
if command -v convert >/dev/null && convert -version >/dev/null 2>&1; then
  mean() { convert "$1" -crop "$2" -colorspace gray -format '%[fx:mean]' info:; }
  expect_exit 0 "$cli" render "$notice" --out "$work/named.png" --width 420 --set UDAJE.JMENO="Josef Dvořák"
  expect_exit 0 "$cli" render "$notice" --out "$work/nameless.png" --width 420 --set UDAJE.JMENO=
  named=$(mean "$work/named.png" 300x25+60+288)
  nameless=$(mean "$work/nameless.png" 300x25+60+288)
  awk -v a="$named" -v b="$nameless" 'BEGIN { exit !(a < b - 0.02) }' || fail "name not drawn ($named vs $nameless)"
  cross=$(mean "$work/named.png" 20x40+200+40)
  awk -v a="$cross" 'BEGIN { exit !(a < 0.8) }' || fail "picture from the data folder not drawn ($cross)"
fi

# --set wins over --values for the same code (without regard to case).
printf '{"udaje.jmeno": "X", "UDAJE.VEK": 87, "PRAZDNE": null}' >"$work/values.json"
expect_exit 0 "$cli" render "$notice" --out "$work/v.png" --width 100 --values "$work/values.json" --set UDAJE.JMENO=Y

# --values goes through the notice model as the editor does: the age comes from
# the two dates, so a sheet showing %UDAJE.VEK% matches one given the age itself.
printf '<RuzozaIcon innerWidth="400" innerHeight="200">\r\n  <Item class="text" PrimaryCaption="%%UDAJE.VEK%%" X="0" Y="0" Width="400" Height="200" priFontName="Arial" priFontSize="40" />\r\n</RuzozaIcon>\r\n' >"$work/age.kaleno"
printf '{"UDAJE.NAROZENI": "29.2.1940", "UDAJE.UMRTI": "28.2.2023"}' >"$work/dates.json"
expect_exit 0 "$cli" render "$work/age.kaleno" --out "$work/age-model.png" --values "$work/dates.json"
expect_exit 0 "$cli" render "$work/age.kaleno" --out "$work/age-82.png" --set UDAJE.VEK=82
expect_exit 0 "$cli" render "$work/age.kaleno" --out "$work/age-83.png" --set UDAJE.VEK=83
cmp -s "$work/age-model.png" "$work/age-82.png" || fail "the age was not computed from the dates"
cmp -s "$work/age-82.png" "$work/age-83.png" && fail "the age does not reach the sheet"

# Without --values or --set a saved notice shows its own saved values, as the
# editor shows a notice it opens.
sample="$KALENO_SOURCE_DIR/data/Vzory/vzor01.kaleno"
expect_exit 0 "$cli" render "$sample" --out "$work/saved.png" --width 300
expect_exit 0 "$cli" render "$sample" --out "$work/given.png" --width 300 \
  --values "$KALENO_SOURCE_DIR/data/Vzory/vzor01.values.json"
expect_exit 0 "$cli" render "$sample" --out "$work/other.png" --width 300 --set UDAJE.JMENO=Jan
cmp -s "$work/saved.png" "$work/given.png" || fail "the saved values were not shown"
cmp -s "$work/saved.png" "$work/other.png" && fail "given values did not replace the saved ones"

# Usage errors: exit 2, no output file.
expect_exit 2 "$cli" render "$notice"
expect_exit 2 "$cli" render "$notice" --out "$work/x.gif"
expect_exit 2 "$cli" render "$notice" --out "$work/x.png" --width 0
expect_exit 2 "$cli" render "$notice" --out "$work/x.png" --quality 101
expect_exit 2 "$cli" render "$notice" --out "$work/x.png" --set NOVALUE
expect_exit 2 "$cli" render "$notice" --out "$work/x.png" --bogus
expect_exit 2 "$cli" render --out "$work/x.png"
[ -e "$work/x.png" ] && fail "a usage error left an output file"

# Bad input: exit 1, nothing on stdout, an existing output stays as it was.
cp "$work/v.png" "$work/keep.png"
expect_exit 1 "$cli" render "$work/missing.kaleno" --out "$work/keep.png"
grep -q "missing.kaleno" "$work/err" || fail "no reason for a missing document"
expect_exit 1 "$cli" render "$data/documents/garbage.kaleno" --out "$work/keep.png"
printf '[1, 2]' >"$work/array.json"
expect_exit 1 "$cli" render "$notice" --out "$work/keep.png" --values "$work/array.json"
printf '{"A": [1]}' >"$work/nested.json"
expect_exit 1 "$cli" render "$notice" --out "$work/keep.png" --values "$work/nested.json"
printf '{"A": ' >"$work/broken.json"
expect_exit 1 "$cli" render "$notice" --out "$work/keep.png" --values "$work/broken.json"
[ -s "$work/out" ] && fail "a failed render printed on stdout"
cmp -s "$work/v.png" "$work/keep.png" || fail "a failed render changed the existing output"
expect_exit 1 "$cli" render "$notice" --out "$work/no/such/folder/x.png"
[ -e "$work/no" ] && fail "render created folders"
ls "$work" | grep -qi "tmp\|~" && fail "temporary files left behind: $(ls "$work")"

# --set changes only the value it names; the notice's other saved values
# (poem, sentences, dates) stay as they are.
if command -v pdftotext >/dev/null; then
  sample="$KALENO_SOURCE_DIR/data/Vzory/vzor01.kaleno"
  expect_exit 0 "$cli" render "$sample" --out "$work/saved.pdf"
  expect_exit 0 "$cli" render "$sample" --out "$work/set.pdf" --set UDAJE.JMENO="Karel Vondráček"
  expect_eq "$(diff <(pdftotext "$work/saved.pdf" -) <(pdftotext "$work/set.pdf" -) | grep '^[<>]')" \
    $'< Josef Dvořák\n> Karel Vondráček' "what --set UDAJE.JMENO changed"
fi

finish
