#!/bin/bash
# Every message of kaleno-cli is Czech, in one style: the command, then what is
# wrong, naming the file in Czech quotes and the reason after a colon; a
# wrong call adds the command's usage. Nothing of a library's or the system's
# English reaches the user.
. "$(dirname "$0")/lib.sh"

notice="$data/render/notice.kaleno"
echo "toto není obrázek" >"$work/obrazek.png"
echo "toto není katalog" >"$work/broken.katalog"
echo "toto není parte" >"$work/broken.kaleno"
echo '{"UDAJE.JMENO": ' >"$work/broken.json"
english='\b(cannot|not|is|the|must|needs?|unknown|expects?|expected|found|invalid|usage|failed|error|got|picture|format|approved)\b'

# expect_message CODE TEXT CMD...: exits CODE, stderr names the command and
# holds TEXT, and no English word.
expect_message() {
  local code=$1 text=$2; shift 2
  expect_exit "$code" "$@"
  local command=$2
  head -1 "$work/err" | grep -qF "kaleno-cli $command: " || [ "$command" = "bogus" ] ||
    fail "'$*': the message does not name the command: $(cat "$work/err")"
  grep -qF -- "$text" "$work/err" || fail "'$*': no '$text' in: $(cat "$work/err")"
  # The usage lines name the options, which are English words.
  if grep -vE '^(  kaleno-cli |použití:)' "$work/err" | grep -qiE "$english"; then
    fail "'$*': English in: $(cat "$work/err")"
  fi
  if [ "$code" -eq 2 ] && [ "$command" != "bogus" ]; then
    grep -q "^použití: kaleno-cli $command" "$work/err" || fail "'$*': no usage line"
  fi
  [ -s "$work/out" ] && fail "'$*': a failed command printed on stdout"
}

expect_message 1 "nelze přečíst „$work/missing.kaleno“: soubor neexistuje" \
  "$cli" render "$work/missing.kaleno" --out "$work/x.png"
expect_message 1 "nelze přečíst „$work/broken.kaleno“: není to dokument parte" \
  "$cli" render "$work/broken.kaleno" --out "$work/x.png"
expect_message 1 "nelze přečíst „$work/broken.json“: není to platný JSON" \
  "$cli" render "$notice" --out "$work/x.png" --values "$work/broken.json"
expect_message 1 "nelze zapsat „$work/nic/x.png“: složka „$work/nic“ neexistuje" \
  "$cli" render "$notice" --out "$work/nic/x.png"
expect_message 2 "neznámá volba --bogus" "$cli" render "$notice" --out "$work/x.png" --bogus
expect_message 2 "volba --width potřebuje celé číslo" "$cli" render "$notice" --out "$work/x.png" --width x
expect_message 2 "chybí volba --out" "$cli" render "$notice"
expect_message 2 "--out musí být soubor .png, .jpg, .jpeg nebo .pdf" "$cli" render "$notice" --out "$work/x.gif"
expect_message 2 "volba --set potřebuje hodnotu" "$cli" render "$notice" --out "$work/x.png" --set
expect_message 1 "nelze přečíst „$work/obrazek.png“: neznámý formát obrázku" \
  "$cli" image "$work/obrazek.png" --out "$work/x.png"
expect_message 1 "nelze přečíst „$work/broken.katalog“: " "$cli" catalog info "$work/broken.katalog"
expect_message 1 "nelze přečíst „$work/missing.csv“: soubor neexistuje" \
  "$cli" batch "$notice" --values "$work/missing.csv" --out "$work/davka"
expect_message 1 "nelze přečíst „$work/missing.csv“: soubor neexistuje" \
  "$cli" labels "$notice" --addresses "$work/missing.csv" --layout 3x8 --out "$work/x.pdf"
expect_message 1 "nelze přečíst „$work/broken.kaleno“: není to dokument parte" \
  "$cli" values "$work/broken.kaleno"
expect_message 1 "„31.4.2026“ není datum" "$cli" date 31.4.2026
expect_message 2 "neznámý příkaz „bogus“" "$cli" bogus
[ -e "$work/x.png" ] || [ -e "$work/x.pdf" ] && fail "a failed command wrote its output"

finish
