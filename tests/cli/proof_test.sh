#!/bin/bash
# kaleno-cli proof / approve / render --require-approval / privacy-check: the
# proof carries the watermark and the print PDF does not; an approval
# survives in the file and a change of the notice undoes it.
. "$(dirname "$0")/lib.sh"

src=${KALENO_SOURCE_DIR:?}
cp "$src/data/Vzory/vzor01.kaleno" "$work/parte.kaleno"

expect_exit 0 "$cli" proof "$work/parte.kaleno" --out "$work/nahled.pdf"
expect_exit 0 "$cli" render "$work/parte.kaleno" --out "$work/tisk.pdf" --bleed 3 --crop-marks
size=$(stat -c %s "$work/nahled.pdf")
[ "$size" -lt 1048576 ] || fail "proof of $size bytes is too large for e-mail"
if command -v pdftotext >/dev/null; then
  proof=$(pdftotext "$work/nahled.pdf" -)
  print=$(pdftotext "$work/tisk.pdf" -)
  # The diagonal word comes out of the text in pieces ("NÁ", "HL", "ED"); it is
  # drawn light (a fill opacity below one) where the print PDF has none.
  squeezed=$(tr -d '[:space:]' <<<"$proof")
  [[ $squeezed == *NÁ* && $squeezed == *HL* ]] || fail "no watermark in the proof"
  grep -aqE "/ca 0\.1[0-9]*" "$work/nahled.pdf" || fail "the watermark is not light"
  grep -aqE "/ca 0\.1[0-9]*" "$work/tisk.pdf" && fail "the print PDF has a light overlay"
  grep -qE "Náhled ke schválení · [0-9]+\. [0-9]+\. [0-9]{4} [0-9]+:[0-9]{2} · verze [0-9A-F]{8}" <<<"$proof" ||
    fail "no date and version line in the proof: $(grep -i verze <<<"$proof")"
  grep -q "NÁHLED\|Náhled ke schválení" <<<"$print" && fail "the print PDF carries proof marks"
fi

# Not approved yet: the print shop's render refuses only when asked to.
expect_exit 1 "$cli" render "$work/parte.kaleno" --out "$work/x.pdf" --require-approval
grep -q "není schválené rodinou" "$work/err" || fail "refusal does not say why: $(cat "$work/err")"
[ -e "$work/x.pdf" ] && fail "a refused render wrote a file"
expect_exit 2 "$cli" approve "$work/parte.kaleno"
expect_exit 0 "$cli" approve "$work/parte.kaleno" --by "Jana Nováková"
grep -q "^Schváleno: Jana Nováková, " "$work/out" || fail "approve says: $(cat "$work/out")"
grep -q '<Approval by="Jana Nov&#xE1;kov&#xE1;"' "$work/parte.kaleno" || fail "no record in the file"
expect_exit 0 "$cli" render "$work/parte.kaleno" --out "$work/x.pdf" --require-approval
# The version in a proof made now is the approved one.
"$cli" proof "$work/parte.kaleno" --out "$work/nahled2.pdf"
if command -v pdftotext >/dev/null; then
  approved=$(grep -o 'version="[0-9a-f]*"' "$work/parte.kaleno" | cut -c10-17 | tr a-f A-F)
  pdftotext "$work/nahled2.pdf" - | grep -q "verze $approved" || fail "proof version is not $approved"
fi
# Saved again by convert: still approved.
expect_exit 0 "$cli" convert "$work/parte.kaleno" "$work/kopie.kaleno"
expect_exit 0 "$cli" render "$work/kopie.kaleno" --out "$work/x.pdf" --require-approval

# A changed value or a value given on the command line is no longer what was approved.
expect_exit 1 "$cli" render "$work/parte.kaleno" --out "$work/x.pdf" --require-approval --set UDAJE.JMENO=Jiný
sed 's/innerWidth="2100"/innerWidth="2101"/' "$work/parte.kaleno" >"$work/zmena.kaleno"
expect_exit 1 "$cli" render "$work/zmena.kaleno" --out "$work/x.pdf" --require-approval
grep -q "bylo po schválení rodinou změněno" "$work/err" || fail "refusal does not say why: $(cat "$work/err")"

# Privacy check: nothing in the sample, one line per finding with its field.
expect_exit 0 "$cli" privacy-check "$src/data/Vzory/vzor01.kaleno"
[ -s "$work/out" ] && fail "findings in the sample: $(cat "$work/out")"
cat >"$work/tel.kaleno" <<'DOC'
<RuzozaIcon innerWidth="2100" innerHeight="2970">
  <Item class="text" Name="pata" X="100" Y="2700" Width="1900" Height="100" PrimaryCaption="Kontakt: tel. 603 123 456, jana@example.cz"/>
</RuzozaIcon>
DOC
"$cli" privacy-check "$work/tel.kaleno" >"$work/out" 2>"$work/err"
expect_eq "$?" "3" "exit code with findings"
expect_eq "$(cat "$work/out")" "Telefonní číslo: 603 123 456 (Text na parte „pata“)
E-mailová adresa: jana@example.cz (Text na parte „pata“)" "findings"
expect_exit 1 "$cli" privacy-check "$work/missing.kaleno"
finish
