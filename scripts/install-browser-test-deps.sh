#!/usr/bin/env bash
# Installs the browser tests' npm packages (puppeteer-core and axe-core, pinned by
# tests/browser/package-lock.json) with `npm ci`, only when node_modules is
# missing or the lock file changed since the last install. puppeteer-core
# downloads no browser: the test drives Debian's chromium.
set -euo pipefail

dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../tests/browser" && pwd)"
stamp="$dir/node_modules/.dialsmith-lock.sha256"
want="$(sha256sum "$dir/package-lock.json" | cut -d' ' -f1)"
if [[ -f "$stamp" && "$(cat "$stamp")" == "$want" ]]; then
  exit 0
fi

# Debian's nodejs comes without npm; a nodejs that bundles npm needs nothing more.
if ! command -v npm >/dev/null 2>&1; then
  if [[ $(id -u) -ne 0 ]]; then
    echo "install-deps: npm is missing; install it with: sudo apt-get install -y npm" >&2
    exit 1
  fi
  echo "install-deps: installing npm"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends npm
fi

echo "install-deps: npm ci in tests/browser"
(cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
echo "$want" >"$stamp"
