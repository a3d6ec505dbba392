#!/bin/bash
# kaleno-cli decline: a full name in the other cases, one case alone, the sex
# given or read from the name, wrong calls.
source "$(dirname "$0")/lib.sh"

expect_exit 0 "$cli" decline "Ing. Jan Novák"
expect_eq "$(cat "$work/out")" "$(printf '2. pád (koho): Ing. Jana Nováka\n3. pád (komu): Ing. Janovi Novákovi\n7. pád (s kým): Ing. Janem Novákem')" "all three cases"

# The name's form tells a woman; --female declines a name that does not show it.
expect_exit 0 "$cli" decline --case 7 "Marie Nováková"
expect_eq "$(cat "$work/out")" "Marií Novákovou" "woman by the name"
expect_exit 0 "$cli" decline "Kuba Kovář" --case=2 --male
expect_eq "$(cat "$work/out")" "Kuby Kováře" "man given"
expect_exit 0 "$cli" decline --female --case 2 "Jana Kovář"
expect_eq "$(cat "$work/out")" "Jany Kovář" "a woman's surname without -ová stays"

expect_exit 2 "$cli" decline
expect_exit 2 "$cli" decline "  "
expect_exit 2 "$cli" decline "Jan" "Novák"
expect_exit 2 "$cli" decline --case 4 "Jan Novák"
expect_exit 2 "$cli" decline --male=yes "Jan Novák"
expect_exit 2 "$cli" decline --bogus "Jan Novák"
[ -s "$work/out" ] && fail "a wrong call printed to stdout"

finish
