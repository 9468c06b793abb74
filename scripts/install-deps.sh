#!/usr/bin/env bash
# Installs the Debian packages dialsmith needs to build, test, fuzz and benchmark.
# This is the one list of them. Only missing packages are installed.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ make ccache python3 unicode-data
  libcli11-dev libspdlog-dev libfmt-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-19 libclang-rt-19-dev
  hyperfine time lua5.4 liblua5.4-dev
  libboost-dev zlib1g-dev
  libfontconfig-dev fontconfig fonts-dejavu-core
  chromium nodejs
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  if [[ "$status" != "install ok installed" ]]; then
    missing+=("$pkg")
  fi
done

if [[ ${#missing[@]} -gt 0 ]]; then
  if [[ $(id -u) -ne 0 ]]; then
    echo "install-deps: these packages are missing: ${missing[*]}" >&2
    echo "install-deps: run as root, or install them with:" >&2
    echo "sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi

  echo "install-deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

bash "$(dirname "${BASH_SOURCE[0]}")/install-browser-test-deps.sh"
