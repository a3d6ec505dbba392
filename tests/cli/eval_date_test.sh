#!/bin/bash
# kaleno-cli eval and date: placeholders filled from --var, dates put into Czech words.
source "$(dirname "$0")/lib.sh"

# eval: variables in order, names without regard to case, escapes and empty markers.
expect_exit 0 "$cli" eval --var UDAJE.JMENO=Jan --var UDAJE.PRIJMENI=Novák 'Pan %udaje.jmeno% %UDAJE.PRIJMENI%.'
expect_eq "$(cat "$work/out")" "Pan Jan Novák." "eval fills placeholders"
expect_eq "$(wc -l <"$work/out")" "1" "eval ends with one newline"

expect_exit 0 "$cli" eval --var 'A=jedna\r\ndva' --var 'B=\e' 'x %A%%B%%CHYBI% y'
expect_eq "$(cat "$work/out")" "$(printf 'x jedna\r\ndva y')" "eval escapes and unknown placeholders"

expect_exit 0 "$cli" eval '<NIC>'
expect_eq "$(cat "$work/out")" "" "eval empty marker"

# A value that refers to itself stops instead of hanging.
expect_exit 0 timeout 10 "$cli" eval --var 'A=x%A%' '%A%'

expect_exit 2 "$cli" eval
expect_exit 2 "$cli" eval --var
expect_exit 2 "$cli" eval --var NOEQUALS text
expect_exit 2 "$cli" eval --bogus text
expect_exit 2 "$cli" eval one two

# date: words and the weekday with its preposition, UTF-8 on stdout.
expect_exit 0 "$cli" date '2023-04-11 14:05:09:123'
expect_eq "$(cat "$work/out")" "$(printf '11. dubna 2023\nv úterý')" "date with time"
expect_exit 0 "$cli" date '23. 8. 2022'
expect_eq "$(cat "$work/out")" "$(printf '23. srpna 2022\nv úterý')" "date day first"
expect_exit 0 "$cli" date '1.1.2023'
expect_eq "$(cat "$work/out")" "$(printf '1. ledna 2023\nv neděli')" "short date"

for bad in 'abc' '31.2.2023' '31.02.2023 10:00' '99999999999' 'nan nan nan' ''; do
  expect_exit 1 "$cli" date "$bad"
  grep -q "„$bad“ není datum" "$work/err" || fail "date '$bad': no 'není datum' message: $(cat "$work/err")"
  [ -s "$work/out" ] && fail "date '$bad' printed to stdout"
done
expect_exit 2 "$cli" date
expect_exit 2 "$cli" date a b

# Help that was asked for is a result: on stdout, stderr clean. Without a
# command the usage is an error.
expect_exit 0 "$cli" --help
grep -q "kaleno-cli render" "$work/out" || fail "--help does not list the commands"
expect_exit 2 "$cli"
grep -q "použití:" "$work/err" || fail "no usage after a call without a command"

finish
