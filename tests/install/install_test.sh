#!/usr/bin/env bash
# Installs a build into a temporary DESTDIR and checks that exactly the
# application's files arrive (the core library's development files only when
# their component is asked for), and that the installed program runs.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

files_under() {
  (cd "$1" && find . -type f -o -type l) | sed 's|^\./||' | LC_ALL=C sort
}

expect_files() {  # ROOT FILE...
  local root=$1
  shift
  if ! diff -u <(printf '%s\n' "$@" | LC_ALL=C sort) <(files_under "$root"); then
    echo "FAIL: the files installed under $root are not the expected ones (- expected, + installed)"
    exit 1
  fi
}

app_files=(
  bin/dialsmith
  share/bash-completion/completions/dialsmith
  share/fish/vendor_completions.d/dialsmith.fish
  share/man/man1/dialsmith.1
  share/zsh/site-functions/_dialsmith
)

# As `make install DESTDIR=... PREFIX=/usr` does it.
DESTDIR="$tmp/stage" cmake --install "$build" --prefix /usr >"$tmp/log"
expect_files "$tmp/stage" "${app_files[@]/#/usr/}"
[[ -x $tmp/stage/usr/bin/dialsmith ]] || { echo "FAIL: bin/dialsmith is not executable"; exit 1; }
version=$("$tmp/stage/usr/bin/dialsmith" --version)
[[ $version == "dialsmith "* ]] || { echo "FAIL: the installed program printed '$version'"; exit 1; }
grep -q "^\.TH DIALSMITH 1 .*\"${version}\"" "$tmp/stage/usr/share/man/man1/dialsmith.1" ||
  { echo "FAIL: the man page does not name $version"; exit 1; }

# A prefix alone, no DESTDIR: nothing lands outside it.
cmake --install "$build" --prefix "$tmp/prefix" >"$tmp/log"
expect_files "$tmp/prefix" "${app_files[@]}"

# The core library's development files come only with their own component.
cmake --install "$build" --prefix "$tmp/dev" --component dialsmith_core_development >"$tmp/log"
for needed in libdialsmith_core.a dialsmith_coreConfig.cmake dialsmith_coreTargets.cmake; do
  [[ -n $(find "$tmp/dev" -name "$needed" -print -quit) ]] ||
    { echo "FAIL: the development component lacks $needed"; exit 1; }
done
[[ -n $(find "$tmp/dev/include/dialsmith_core" -name '*.h' -print -quit) ]] ||
  { echo "FAIL: the development component has no headers"; exit 1; }
[[ ! -e $tmp/dev/bin ]] || { echo "FAIL: the development component installed the program"; exit 1; }

echo "install: 3 passed, 0 failed"
