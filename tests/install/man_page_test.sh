#!/usr/bin/env bash
# The man page made at build time renders without warnings and says what
# --help says: every command with its help text and every option it accepts,
# and the sections a reader looks for.
# Usage: man_page_test.sh DIALSMITH_EXE MAN_PAGE
set -uo pipefail
exe=$1
page=$2
command -v groff >/dev/null || { echo "skipped: groff is not installed"; exit 77; }
passed=0
failed=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

check() {  # NAME CONDITION-STATUS
  if [[ $2 -eq 0 ]]; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL: $1"; fi
}

# Plain text, without the overstriking of bold and underlined letters.
LC_ALL=C.UTF-8 groff -man -ww -Tutf8 -P -cbou "$page" >"$tmp/page.txt" 2>"$tmp/warnings"
check "groff renders the page without warnings: $(cat "$tmp/warnings")" "$([[ ! -s $tmp/warnings ]]; echo $?)"
if command -v man >/dev/null; then
  MANWIDTH=80 MANPAGER=cat man -l "$page" >/dev/null 2>"$tmp/man.err"
  check "man -l reads the page: $(cat "$tmp/man.err")" "$([[ ! -s $tmp/man.err ]]; echo $?)"
fi

for section in NAME SYNOPSIS DESCRIPTION OPTIONS COMMANDS "EXIT STATUS" ENVIRONMENT FILES; do
  grep -q "^$section\$" "$tmp/page.txt"
  check "section $section" $?
done
for variable in NO_COLOR CLICOLOR CLICOLOR_FORCE; do
  grep -q "^       $variable\$" "$tmp/page.txt"
  check "environment variable $variable" $?
done
for status in 0 1 2; do
  grep -q "^       $status " "$tmp/page.txt"
  check "exit status $status" $?
done
version=$("$exe" --version)
grep -q "$version" "$tmp/page.txt"
check "the page names $version" $?

# Each command: its heading, its help text and every option of its --help.
commands=$("$exe" --help | sed -n '/^Subcommands:/,$p' | sed -n 's/^  \([a-z]*\)  *\(.*\)/\1\t\2/p')
while IFS=$'\t' read -r command about; do
  grep -q "^   $command\$" "$tmp/page.txt"
  check "command $command has its heading" $?
  grep -qF "$about." <(tr -s ' \n' ' ' <"$tmp/page.txt")
  check "command $command: '$about'" $?
  # The command's part of the page: from its heading to the next one.
  sed -n "/^   $command\$/,/^   [a-z]*\$/p" "$tmp/page.txt" >"$tmp/part.txt"
  for option in $("$exe" "$command" --help | sed -n 's/^  \(-[^ ]*\).*/\1/p' | tr ',' ' '); do
    case $option in -h | --help | -d | --debug | -v | --verbose) continue ;; esac  # listed once under OPTIONS
    grep -qF -- "$option" "$tmp/part.txt"
    check "command $command: option $option" $?
  done
done <<<"$commands"

echo "man page: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
