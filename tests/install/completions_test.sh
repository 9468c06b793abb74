#!/usr/bin/env bash
# The shell completions made at build time: the bash script loads and
# completes subcommands, options, --format values and file names as a user
# would get them, and offers for each command exactly the options its --help
# shows; the zsh and fish scripts are checked by their shells where installed.
# Usage: completions_test.sh DIALSMITH_EXE DOCS_DIR
set -uo pipefail
exe=$1
docs=$2
passed=0
failed=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

check() {  # NAME EXPECTED ACTUAL
  if [[ $2 == "$3" ]]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAIL: %s\n  expected: %s\n  got:      %s\n' "$1" "$2" "$3"
  fi
}

sorted_words() { tr ' ' '\n' | sed '/^$/d' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'; }

# The commands and the option names --help shows, the reference for every shell.
help_commands=$("$exe" --help | sed -n '/^Subcommands:/,$p' | sed -n 's/^  \([a-z]*\) .*/\1/p' | sorted_words)
help_options() {  # [COMMAND]
  "$exe" "$@" --help | sed -n 's/^  \(-[^ ]*\).*/\1/p' | tr ',' ' ' | sorted_words
}

# bash: the script in a shell of its own, completing as the user would type.
cat >"$tmp/run.bash" <<'SCRIPT'
source "$1" || exit 1
complete -p dialsmith >/dev/null || exit 1
cd "$2" || exit 1
shift 2
# One line per case: the words typed so far, tab-separated, the last the one being completed.
while IFS=$'\t' read -r -a words; do
  [[ ${#words[@]} -eq 0 ]] && continue
  [[ ${words[-1]} == "<empty>" ]] && words[-1]=""
  COMP_WORDS=(dialsmith "${words[@]}")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _dialsmith
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'
  echo
done
SCRIPT
mkdir "$tmp/files"
touch "$tmp/files/config.lua" "$tmp/files/other.lua" "$tmp/files/-odd.lua"

declare -a cases expected
add() { cases+=("$1"); expected+=("$2"); }
commands=$help_commands
add "<empty>" "$commands"
add "se" "serve set"
add "-" "$(help_options)"
add $'-v\t<empty>' "$commands"
add $'help\t<empty>' "$commands"
add $'parse\t--format\t<empty>' "json table yaml"
add $'parse\t-f\tj' "json"
add $'parse\t--format\t=\t<empty>' "json table yaml"
add $'parse\t--format\t=\ty' "yaml"
add $'docs\t-f\t<empty>' "json markdown text"
add $'set\tx.lua\t--format\t<empty>' "json text"
add $'-d\tannotate\t-f\t<empty>' "json text"
add $'gui\t--port\t<empty>' ""
add $'serve\tconfig.lua\t--host\t<empty>' ""
add $'parse\t<empty>' "-odd.lua config.lua other.lua"
add $'parse\tco' "config.lua"
add $'parse\t--format\tjson\t<empty>' "-odd.lua config.lua other.lua"
add $'-v\tvalidate\t--strict\tot' "other.lua"
add $'parse\tconfig.lua\t<empty>' ""
add $'set\tconfig.lua\t<empty>' ""
add $'docs\t<empty>' ""
add $'parse\t--\t-' "-odd.lua"
add $'serve\t--' "--debug --help --host --open --port --verbose"
for command in $commands; do
  add "$command"$'\t-' "$(help_options "$command")"
done

mapfile -t got < <(printf '%s\n' "${cases[@]}" | bash --norc --noprofile "$tmp/run.bash" "$docs/dialsmith.bash" "$tmp/files" 2>"$tmp/bash.err")
if [[ -s $tmp/bash.err ]] || ! grep -q . <<<"$(bash --norc --noprofile -c "source '$docs/dialsmith.bash' && complete -p dialsmith")"; then
  failed=$((failed + 1))
  echo "FAIL: the bash completion did not load or wrote errors:"
  cat "$tmp/bash.err"
fi
check "bash: complete -p" "complete -F _dialsmith dialsmith" \
  "$(bash --norc --noprofile -c "source '$docs/dialsmith.bash' && complete -p dialsmith")"
for i in "${!cases[@]}"; do
  check "bash: dialsmith ${cases[i]//$'\t'/ }" "${expected[i]}" "${got[i]-<no answer>}"
done

# zsh and fish: their own syntax check, where the shell is installed.
if command -v zsh >/dev/null; then
  check "zsh: syntax of _dialsmith" "" "$(zsh -n "$docs/_dialsmith" 2>&1)"
else
  echo "skipped: zsh is not installed"
fi
if command -v fish >/dev/null; then
  check "fish: syntax of dialsmith.fish" "" "$(fish --no-execute "$docs/dialsmith.fish" 2>&1)"
  fish_complete() {
    fish --no-config -c "source '$docs/dialsmith.fish'; complete -C '$1'" 2>&1 | cut -f1 | sorted_words
  }
  check "fish: dialsmith " "$commands" "$(fish_complete 'dialsmith ')"
  check "fish: dialsmith parse --format " "json table yaml" "$(fish_complete 'dialsmith parse --format ')"
  check "fish: dialsmith annotate -f " "json text" "$(fish_complete 'dialsmith annotate -f ')"
  check "fish: dialsmith set x.lua -" "$(help_options set)" "$(fish_complete 'dialsmith set x.lua -')"
else
  echo "skipped: fish is not installed"
fi
# Whatever the shells, each script names every command and every long option.
for command in $commands; do
  for option in $(help_options "$command"); do
    [[ $option == --* ]] || continue
    grep -q -- "-l ${option#--}\\b" "$docs/dialsmith.fish" || check "fish: $command $option" "present" "missing"
    grep -q -- "$option" "$docs/_dialsmith" || check "zsh: $command $option" "present" "missing"
  done
  grep -q "^  *'$command:" "$docs/_dialsmith" || check "zsh: command $command" "present" "missing"
  grep -q -- "-a $command " "$docs/dialsmith.fish" || check "fish: command $command" "present" "missing"
done

echo "completions: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
