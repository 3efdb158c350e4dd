#!/usr/bin/env bash
# Installs the Debian packages the project needs. Idempotent: when everything
# is installed it only checks and returns.
set -euo pipefail
packages=(
  g++ clang libclang-rt-dev lld cmake make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  ecl libecl-dev libtbb-dev zlib1g-dev libgc-dev
  libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev
  libocct-data-exchange-dev libocct-ocaf-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
