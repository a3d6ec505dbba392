# Sourced by the CLI shell tests: a scratch folder, the program and small asserts.
set -u
cli=${KALENO_CLI:?KALENO_CLI must point at kaleno-cli}
data=${KALENO_TEST_DATA:?}
work=$(mktemp -d)
export KALENO_DATA_DIR="$work/data" KALENO_CONFIG_DIR="$work/config"
# As on a build machine or over ssh: no session runtime folder.
unset XDG_RUNTIME_DIR
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# expect_exit CODE CMD...: runs CMD, stdout to $work/out, stderr to $work/err.
# A command that succeeds prints nothing on stderr.
expect_exit() {
  local want=$1; shift
  "$@" >"$work/out" 2>"$work/err"
  local got=$?
  [ "$got" -eq "$want" ] || fail "'$*' exited $got, expected $want; stderr: $(cat "$work/err")"
  [ "$got" -ne 0 ] || [ ! -s "$work/err" ] || fail "'$*' succeeded but wrote on stderr: $(head -c 300 "$work/err")"
}

expect_eq() { [ "$1" == "$2" ] || fail "$3: got '$1', expected '$2'"; }

finish() { [ "$failures" -eq 0 ] || exit 1; exit 0; }
