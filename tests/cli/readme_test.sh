#!/bin/bash
# README's table of kaleno-cli names every command and every option that
# `kaleno-cli --help` prints, and no option the program does not know.
. "$(dirname "$0")/lib.sh"

readme="$KALENO_SOURCE_DIR/README.md"
expect_exit 0 "$cli" --help
usage="$work/out"
grep -q '^  kaleno-cli ' "$usage" || fail "--help printed no usage lines"

# The rows of the table under "## kaleno-cli": "| `COMMAND ...` | ... |".
sed -n '/^## kaleno-cli/,/^## /p' "$readme" | grep '^| `' >"$work/rows"

# Each row's command cell, with the command as its first word.
while IFS= read -r line; do
  command=$(sed -E 's/^  kaleno-cli ([a-z-]+).*/\1/' <<<"$line")
  rows=$(grep -E "^\| \`$command( |\`)" "$work/rows")
  if [ -z "$rows" ]; then
    fail "README has no row for '$command'"
    continue
  fi
  # Options in the usage line, each named in the command cells of its rows.
  cells=$(awk -F' \\| ' '{print $1}' <<<"$rows")
  for option in $(grep -oE -- '--[a-z0-9-]+' <<<"$line" | sort -u); do
    grep -qF -- "$option" <<<"$cells" || fail "README's '$command' lacks $option"
  done
  # And no option there that the usage does not know.
  for option in $(grep -oE -- '--[a-z0-9-]+' <<<"$cells" | sort -u); do
    grep -qF -- "$option" <<<"$line" || fail "README's '$command' names $option, which --help does not"
  done
done < <(grep '^  kaleno-cli ' "$usage")

# No row for a command the program does not have.
for command in $(sed -E 's/^\| `([a-z-]+).*/\1/' "$work/rows" | sort -u); do
  grep -q "^  kaleno-cli $command\b" "$usage" || fail "README names '$command', which --help does not"
done

finish
