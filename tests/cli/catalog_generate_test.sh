#!/usr/bin/env bash
# kaleno-cli catalog generate: the library's poems laid out into a new
# catalogue and appended to an existing one; bad input writes nothing.
source "$(dirname "$0")/lib.sh"
src=${KALENO_SOURCE_DIR:?}
library=$src/data/Library.xml
cat=$work/basne.katalog

expect_exit 0 "$cli" catalog generate "$cat" --poems --library "$library"
grep -q '"firstPage": 1' "$work/out" || fail "first page of a new catalogue: $(head -c 300 "$work/out")"
pages=$(grep -o '"pages": [0-9]*' "$work/out" | grep -o '[0-9]*$')
[ "${pages:-0}" -ge 2 ] || fail "too few pages: $pages"
expect_exit 0 "$cli" catalog info "$cat"
expect_eq "$(grep -c '"originalFileName": ' "$work/out")" "$pages" "pages in the catalogue"
# Each page is a notice document the other commands read.
expect_exit 0 "$cli" catalog extract "$cat" 1 "$work/p1.kaleno"
expect_exit 0 "$cli" info "$work/p1.kaleno"

# Appending: the new pages come after the old ones, the contents count them.
expect_exit 0 "$cli" catalog generate "$cat" --poems --library "$library" --columns 2
grep -q "\"firstPage\": $((pages + 1))" "$work/out" || fail "appended pages: $(head -c 300 "$work/out")"
grep -q "\"page\": $((pages + 1))" "$work/out" || fail "contents of the appended pages"
expect_exit 0 "$cli" catalog extract "$cat" 1 "$work/p1again.kaleno"
cmp -s "$work/p1.kaleno" "$work/p1again.kaleno" || fail "appending changed an old page"

# The manual: a library without manual pages takes the program's own.
cat >"$work/nomanual.xml" <<'XML'
<ParteLibrary><creation-date>2024-03-01 09:12:44:120</creation-date><Items></Items></ParteLibrary>
XML
expect_exit 0 "$cli" catalog generate "$work/manual.katalog" --manual --library "$work/nomanual.xml"
grep -q '"text": "Postup tvorby parte"' "$work/out" || fail "manual contents: $(head -c 400 "$work/out")"
expect_exit 0 "$cli" catalog info "$work/manual.katalog"
grep -q '"caption": "Obsah"' "$work/out" || fail "manual contents page"

# Bad input: a message, nothing on stdout, nothing written.
cp "$cat" "$work/before.katalog"
echo "ne knihovna" >"$work/bad.xml"
expect_exit 1 "$cli" catalog generate "$cat" --poems --library "$work/bad.xml"
[ -s "$work/out" ] && fail "a failed generate printed"
expect_exit 1 "$cli" catalog generate "$cat" --poems --library "$work/missing.xml"
cat >"$work/empty.xml" <<'XML'
<ParteLibrary><creation-date>2024-03-01 09:12:44:120</creation-date><Items><Entry Name="BASEN.VYBER"><All><t>bez čísla</t></All></Entry></Items></ParteLibrary>
XML
expect_exit 1 "$cli" catalog generate "$cat" --poems --library "$work/empty.xml"
echo "ne parte" >"$work/template.kaleno"
expect_exit 1 "$cli" catalog generate "$cat" --poems --library "$library" --template "$work/template.kaleno"
cmp -s "$cat" "$work/before.katalog" || fail "a failed generate changed the catalogue"
head -c 2000 "$cat" >"$work/cut.katalog"
cp "$work/cut.katalog" "$work/cut-before.katalog"
expect_exit 1 "$cli" catalog generate "$work/cut.katalog" --poems --library "$library"
cmp -s "$work/cut.katalog" "$work/cut-before.katalog" || fail "a damaged catalogue was overwritten"
expect_exit 1 "$cli" catalog generate "$work/none.katalog" --poems --library "$work/empty.xml"
[ -e "$work/none.katalog" ] && fail "a failed generate created a catalogue"

expect_exit 2 "$cli" catalog generate "$cat"
expect_exit 2 "$cli" catalog generate --poems
expect_exit 2 "$cli" catalog generate "$cat" --poems --manual
expect_exit 2 "$cli" catalog generate "$cat" --poems --columns 9
expect_exit 2 "$cli" catalog generate "$cat" --verses
finish
