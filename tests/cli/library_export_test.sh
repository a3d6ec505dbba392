#!/bin/bash
# kaleno-cli library export / import-translation: the manual as one HTML page,
# the translation page and its reading back, the printable list of an entry.
source "$(dirname "$0")/lib.sh"
unset KALENO_CONTENT_DIR
user="$KALENO_DATA_DIR"

expect_exit 0 "$cli" library export manual --out "$work/manual.html"
grep -q '<title>Kaleno MANUAL</title>' "$work/manual.html" || fail "manual: no page"
grep -q 'title="a0000"' "$work/manual.html" || fail "manual: the first page is not listed"
grep -q '"file"' "$work/out" || fail "manual: no report"

# Opened at a topic's address, the page shows that topic, not the first one.
if command -v chromium >/dev/null; then
  topic=$(grep -o '<li id="title-[^"]*"' "$work/manual.html" | sed -n 5p | cut -d'"' -f2)
  [ -n "$topic" ] || fail "manual: fewer than five topics"
  timeout 60 chromium --headless --no-sandbox --disable-gpu --user-data-dir="$work/chromium" \
    --virtual-time-budget=2000 --dump-dom "file://$work/manual.html#$topic" >"$work/dom.html" 2>/dev/null
  grep -o '<li id="[^"]*"[^>]*class="[^"]*selected' "$work/dom.html" | grep -q "id=\"$topic\"" ||
    fail "manual: the address #$topic does not select its topic"
fi

expect_exit 0 "$cli" library export entry UDAJE.TITUL --out "$work/titul.html"
grep -q '<TD><P style="page-break-inside: avoid; page-break-after: avoid;">paní</P>' "$work/titul.html" ||
  fail "entry list: no text"

# A translator changes one caption; reading the page back takes it and saves the user's library.
expect_exit 0 "$cli" library export translation --out "$work/translations.html"
grep -q '<th translate="no" class="notranslate">UDAJE.TITUL</th>' "$work/translations.html" ||
  fail "translation page: no entry row"
sed -i 's|>paní</li>|><font style="vertical-align: inherit;">paní \&amp; \&lt;b\&gt;</font></li>|' "$work/translations.html"
expect_exit 0 "$cli" library import-translation "$work/translations.html"
grep -q '"taken": [1-9]' "$work/out" || fail "import: nothing taken: $(cat "$work/out")"
expect_exit 0 "$cli" library --list UDAJE.TITUL
grep -q '"paní & <b>"' "$work/out" || fail "import: text not taken as written: $(cat "$work/out")"

# Bad input and wrong usage.
printf 'nic' >"$work/junk.html"
cp "$user/Library.xml" "$work/before.xml"
expect_exit 1 "$cli" library import-translation "$work/junk.html"
cmp -s "$user/Library.xml" "$work/before.xml" || fail "a foreign page changed the library"
expect_exit 1 "$cli" library export entry NEEXISTUJE --out "$work/x.html"
expect_exit 2 "$cli" library export manual
expect_exit 2 "$cli" library export poems --out "$work/x.html"
expect_exit 2 "$cli" library import-translation

finish
