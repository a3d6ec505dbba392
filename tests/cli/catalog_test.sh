#!/usr/bin/env bash
# kaleno-cli catalog: a catalogue made of samples, its summary, pages taken out
# byte for byte, and bad input that writes nothing.
source "$(dirname "$0")/lib.sh"
vzory=${KALENO_SOURCE_DIR:?}/data/Vzory
cat=$work/vzory.katalog

expect_exit 0 "$cli" catalog add "$cat" "$vzory/vzor01.kaleno" "$vzory/vzor02.kaleno"
expect_exit 0 "$cli" catalog add "$cat" "$vzory/vzor03.kaleno"
expect_exit 0 "$cli" catalog info "$cat"
expect_eq "$(grep -c '"originalFileName": ' "$work/out")" 3 "pages listed"
grep -q '"caption": "vzor03"' "$work/out" || fail "third page caption: $(cat "$work/out")"
grep -q "\"bytes\": $(stat -c %s "$vzory/vzor02.kaleno")" "$work/out" || fail "page size missing"
grep -q '"created": "20' "$work/out" || fail "creation date missing"

for n in 1 2 3; do
  expect_exit 0 "$cli" catalog extract "$cat" $n "$work/page$n.kaleno"
  cmp -s "$vzory/vzor0$n.kaleno" "$work/page$n.kaleno" || fail "page $n differs from its source"
done

# Bad input: a message, nothing on stdout, nothing written.
cp "$cat" "$work/before.katalog"
echo "<RuzozaIcon" >"$work/half.kaleno"
echo "ne parte" >"$work/text.kaleno"
expect_exit 1 "$cli" catalog add "$cat" "$vzory/vzor04.kaleno" "$work/text.kaleno"
cmp -s "$cat" "$work/before.katalog" || fail "a failed add changed the catalogue"
expect_exit 1 "$cli" catalog add "$cat" "$work/missing.kaleno"
echo "keep me" >"$work/keep.kaleno"
expect_exit 1 "$cli" catalog extract "$cat" 4 "$work/keep.kaleno"
expect_eq "$(cat "$work/keep.kaleno")" "keep me" "extract of a missing page wrote"
head -c 2000 "$cat" >"$work/cut.katalog"
expect_exit 1 "$cli" catalog info "$work/cut.katalog"
[ -s "$work/out" ] && fail "info of a damaged catalogue printed"
expect_exit 1 "$cli" catalog extract "$work/cut.katalog" 1 "$work/keep.kaleno"
expect_eq "$(cat "$work/keep.kaleno")" "keep me" "extract from a damaged catalogue wrote"

expect_exit 2 "$cli" catalog
expect_exit 2 "$cli" catalog info
expect_exit 2 "$cli" catalog extract "$cat" jedna "$work/x.kaleno"
expect_exit 2 "$cli" catalog pack "$cat"
finish
