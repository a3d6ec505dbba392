#!/bin/bash
# kaleno-cli xml: prints exactly what the tree's writer makes of a file.
. "$(dirname "$0")/lib.sh"

# A UTF-8 document with a declaration and a comment comes out in the fixed layout.
expect_exit 0 "$cli" xml "$data/xml/utf8_sample.xml"
cmp -s "$work/out" "$data/xml/utf8_sample.expected" || fail "utf8_sample: output differs: $(cat -A "$work/out")"

# The output is itself input that reads back to the same bytes.
cp "$work/out" "$work/again.xml"
expect_exit 0 "$cli" xml "$work/again.xml"
cmp -s "$work/out" "$data/xml/utf8_sample.expected" || fail "second pass changed the output"

# UTF-16 with a byte-order mark.
printf '\xff\xfe<\0r\0 \0v\0=\0"\0\x59\x01"\0/\0>\0' >"$work/wide.xml"
expect_exit 0 "$cli" xml "$work/wide.xml"
expect_eq "$(cat "$work/out")" $'<r v="&#x159;" />\r' "UTF-16 input"

# Failures print nothing on stdout.
expect_exit 1 "$cli" xml "$data/xml/unclosed.xml"
[ -s "$work/out" ] && fail "unparsable file printed output"
grep -q "není to platný dokument XML" "$work/err" || fail "no reason for an unparsable file"
expect_exit 1 "$cli" xml "$work/missing.xml"
grep -q "soubor neexistuje" "$work/err" || fail "no reason for a missing file"
expect_exit 1 "$cli" xml "$work"
expect_exit 2 "$cli" xml
expect_exit 2 "$cli" xml a b

finish
