#!/usr/bin/env bash
# Installs the Debian packages Quillmark needs to build, run and test (Debian 12).
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config qt6-base-dev libmariadbd-dev libmariadb-dev mariadb-server
          libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth fonts-dejavu-core fonts-liberation2
          poppler-utils iso-codes clang-format openssl qt6-translations-l10n fonts-droid-fallback
          python3 libxml2-utils galera-4 rsync)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
