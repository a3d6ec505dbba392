#!/usr/bin/env bash
# kaleno-cli values: the decoded stored values of a saved notice.
source "$(dirname "$0")/lib.sh"

expect_exit 0 "$cli" values "$data/documents/values.kaleno"
cat >"$work/want" <<'JSON'
{
  "values": [
    {
      "name": "eTitul",
      "code": "UDAJE.TITUL",
      "text": "paní"
    },
    {
      "name": "eJmeno",
      "code": "UDAJE.JMENO",
      "text": "Marie Nováková"
    },
    {
      "name": "eBasen",
      "code": "BASEN.TEXT",
      "text": "Dohořela svíce,\r\nutichl čas."
    },
    {
      "name": "eDatUmrti",
      "code": "UDAJE.UMRTI",
      "text": "11.04.2023"
    },
    {
      "name": "eBasenSel",
      "code": "BASEN.VYBER",
      "text": ""
    },
    {
      "name": "eNeznamy",
      "code": null,
      "text": "cizí"
    }
  ],
  "unreadable": [
    "eBasenSel"
  ]
}
JSON
cmp -s "$work/out" "$work/want" || fail "values output differs: $(diff "$work/out" "$work/want")"

# A document without stored values gives empty lists.
printf '<RuzozaIcon innerWidth="2100" innerHeight="2970"/>\n' >"$work/plain.kaleno"
expect_exit 0 "$cli" values "$work/plain.kaleno"
expect_eq "$(tr -d ' \n' <"$work/out")" '{"values":[],"unreadable":[]}' "empty document"

# Broken or missing files are input errors with nothing on stdout; wrong usage exits 2.
for bad in empty.kaleno garbage.kaleno truncated.kaleno no-such-file.kaleno; do
  expect_exit 1 "$cli" values "$data/documents/$bad"
  [ -s "$work/out" ] && fail "$bad: output on stdout"
done
expect_exit 2 "$cli" values
expect_exit 2 "$cli" values a.kaleno b.kaleno

finish
