#!/usr/bin/env bash
# kaleno-cli info and convert on real documents: stable output, faithful round
# trips, clear errors that leave the output file alone.
source "$(dirname "$0")/lib.sh"
docs=$data/documents

# info: the summary of a document with Czech text, store and font styles.
expect_exit 0 "$cli" info "$docs/czech.kaleno"
cmp -s "$work/out" "$docs/czech.info.json" || fail "info czech.kaleno differs: $(diff "$docs/czech.info.json" "$work/out" | head -20)"

# info lists the embedded pictures that decode, and only those.
expect_exit 0 "$cli" info "$docs/picture_bombs.kaleno"
expect_eq "$(grep -c '"Name": ' "$work/out")" 1 "pictures listed for picture_bombs.kaleno"
grep -q '"Name": "good.png"' "$work/out" || fail "good.png missing from info"
grep -q '"Name": "bomb.png"' "$work/out" && fail "an undecodable picture is listed"

# convert: what the program wrote converts to the same bytes, pictures included.
for doc in czech pictures comma; do
  expect_exit 0 "$cli" convert "$docs/$doc.kaleno" "$work/$doc.1.kaleno"
  [ -s "$work/out" ] && fail "convert printed something"
  expect_exit 0 "$cli" convert "$work/$doc.1.kaleno" "$work/$doc.2.kaleno"
  cmp -s "$work/$doc.1.kaleno" "$work/$doc.2.kaleno" || fail "$doc: second convert differs"
done
sample=${KALENO_SOURCE_DIR:?}/data/Vzory/vzor01.kaleno
expect_exit 0 "$cli" convert "$sample" "$work/sample.kaleno"
cmp -s "$sample" "$work/sample.kaleno" || fail "vzor01.kaleno does not convert to itself"
expect_exit 0 "$cli" info "$work/pictures.1.kaleno"
expect_eq "$(grep -c '"Name": "' "$work/out")" 4 "names in info of converted pictures.kaleno (2 items + 2 pictures)"

# Errors: a message on stderr, nothing on stdout, OUT untouched.
echo "keep me" >"$work/keep.kaleno"
for bad in truncated garbage unclosed_item empty missing; do
  expect_exit 1 "$cli" convert "$docs/$bad.kaleno" "$work/keep.kaleno"
  [ -s "$work/out" ] && fail "$bad: output on stdout"
  grep -q "nelze přečíst „.*$bad" "$work/err" || fail "$bad: unclear message: $(cat "$work/err")"
  expect_eq "$(cat "$work/keep.kaleno")" "keep me" "$bad: OUT changed"
  expect_exit 1 "$cli" info "$docs/$bad.kaleno"
  [ -s "$work/out" ] && fail "info $bad: output on stdout"
done
expect_exit 1 "$cli" convert "$docs/czech.kaleno" "$work/no/such/folder/x.kaleno"
grep -q "nelze zapsat „.*x.kaleno“: složka „.*“ neexistuje" "$work/err" || fail "unclear write error: $(cat "$work/err")"

# Wrong usage.
expect_exit 2 "$cli" info
expect_exit 2 "$cli" info "$docs/czech.kaleno" extra
expect_exit 2 "$cli" convert "$docs/czech.kaleno"
[ -s "$work/out" ] && fail "usage error printed on stdout"

finish
