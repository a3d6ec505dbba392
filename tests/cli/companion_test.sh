#!/usr/bin/env bash
# kaleno-cli companion: the companion prints of a notice, as new documents that
# keep the notice's values and a reference to it, or as the print itself.
source "$(dirname "$0")/lib.sh"

notice="$data/documents/values.kaleno"

for kind in dekovani vyroci noviny vyveska; do
  expect_exit 0 "$cli" companion "$notice" --kind "$kind" --out "$work/$kind.kaleno"
  [ -s "$work/out" ] && fail "$kind: printed on stdout"
  expect_exit 0 "$cli" values "$work/$kind.kaleno"
  grep -q '"text": "Marie Nováková"' "$work/out" || fail "$kind: the notice's name is not kept"
  grep -A1 '"name": "NavazujiciDruh"' "$work/out" | grep -q null || fail "$kind: no reference kind"
  grep -q "\"text\": \"$kind\"" "$work/out" || fail "$kind: reference names another kind"
  grep -q "\"text\": \"$(cd "$(dirname "$notice")" && pwd)/values.kaleno\"" "$work/out" ||
    fail "$kind: reference does not name the notice's file"
done

# The newspaper notice is the column wide (a tenth of a millimetre per pixel).
png_width() { od -An -tu1 -j16 -N4 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4}'; }
expect_exit 0 "$cli" companion "$notice" --kind noviny --column-mm 45 --out "$work/noviny45.png"
expect_eq "$(png_width "$work/noviny45.png")" 450 "45 mm column"
expect_exit 0 "$cli" companion "$notice" --kind noviny --out "$work/noviny.png"
expect_eq "$(png_width "$work/noviny.png")" 920 "default 92 mm column"
expect_exit 0 "$cli" companion "$notice" --kind dekovani --out "$work/dekovani.pdf"
[ "$(head -c 4 "$work/dekovani.pdf")" = "%PDF" ] || fail "no PDF written"

# Wrong use exits 2, an unreadable notice 1; nothing is written then.
expect_exit 2 "$cli" companion "$notice" --kind pohlednice --out "$work/x.kaleno"
expect_exit 2 "$cli" companion "$notice" --kind dekovani --column-mm 45 --out "$work/x.kaleno"
expect_exit 2 "$cli" companion "$notice" --kind noviny --column-mm 5 --out "$work/x.png"
expect_exit 2 "$cli" companion "$notice" --kind noviny
expect_exit 2 "$cli" companion "$notice" --kind noviny --out "$work/x.txt"
expect_exit 1 "$cli" companion "$work/missing.kaleno" --kind noviny --out "$work/x.kaleno"
echo "no notice" >"$work/bad.kaleno"
expect_exit 1 "$cli" companion "$work/bad.kaleno" --kind vyroci --out "$work/x.kaleno"
[ -e "$work/x.kaleno" ] && fail "a failed call left a file"

finish
