#!/bin/bash
# kaleno-cli library: the choice lists as JSON, from the user's data folder that
# the first run fills with the bundled content.
source "$(dirname "$0")/lib.sh"
unset KALENO_CONTENT_DIR
user="$KALENO_DATA_DIR"

# The build places the bundled content beside the program, so a build folder
# outside the source tree runs on it too.
[ -f "$(dirname "$cli")/data/Library.xml" ] || fail "no bundled content beside $cli"

# First run: the bundled library is installed and read.
expect_exit 0 "$cli" library --list udaje.titul
expect_eq "$(cat "$work/out")" "$(printf '{\n  "UDAJE.TITUL": [\n    "pan",\n    "paní"\n  ]\n}')" "bundled title list"
[ -f "$user/Library.xml" ] && [ -f "$user/content.manifest" ] || fail "first run did not install the content"
expect_exit 0 "$cli" library
head -c 2 "$work/out" | grep -q '{' || fail "all lists: not a JSON object"
grep -q '^  "BASEN.VYBER": \[$' "$work/out" || fail "all lists: no poems"
expect_exit 0 "$cli" library --gender f
cp "$work/out" "$work/female"
expect_exit 0 "$cli" library --gender m
cmp -s "$work/out" "$work/female" && fail "the lists for a man and a woman are the same"

# The user's own library replaces the installed one and survives the next run.
cat >"$user/Library.xml" <<'EOF'
<?xml version="1.0" encoding="utf-8"?>
<ParteLibrary>
  <creation-date>2024-03-01 09:12:44:120</creation-date>
  <Items>
    <Entry Name="ZAVER.UVOD">
      <All><t>Společný "text"</t><t>Dva&#xD;&#xA;řádky</t></All>
      <Female><t>Jen pro ženu</t></Female>
      <Male><t>Jen pro muže</t></Male>
    </Entry>
    <Entry Name="PRAZDNY"/>
  </Items>
</ParteLibrary>
EOF
cp "$user/Library.xml" "$work/mine.xml"
expect_exit 0 "$cli" library --gender f
expect_eq "$(cat "$work/out")" "$(cat <<'EOF'
{
  "ZAVER.UVOD": [
    "Společný \"text\"",
    "Dva\r\nřádky",
    "Jen pro ženu"
  ],
  "PRAZDNY": []
}
EOF
)" "user library for a woman"
expect_exit 0 "$cli" library --list ZAVER.UVOD
grep -q '"Jen pro muže"' "$work/out" || fail "a man is the default"
grep -q 'ženu' "$work/out" && fail "a text for a woman in the list for a man"
cmp -s "$user/Library.xml" "$work/mine.xml" || fail "the user's library was overwritten"

# Bad input: exit 1 with a message and nothing on stdout.
expect_exit 1 "$cli" library --list NEEXISTUJE
grep -q 'nemá seznam NEEXISTUJE' "$work/err" || fail "unknown list message: $(cat "$work/err")"
[ -s "$work/out" ] && fail "unknown list printed to stdout"
printf '<ParteLibrary><creation-date>2024-03-01' >"$user/Library.xml"
expect_exit 1 "$cli" library
[ -s "$work/out" ] && fail "broken library printed to stdout"
expect_eq "$(cat "$user/Library.xml")" "<ParteLibrary><creation-date>2024-03-01" "broken library left alone"

# Wrong usage: exit 2.
expect_exit 2 "$cli" library --gender x
expect_exit 2 "$cli" library --list
expect_exit 2 "$cli" library --list ''
expect_exit 2 "$cli" library extra

finish
