#!/usr/bin/env bash
# Installs every package Korvane needs to build, test and run on Debian 12.
# Idempotent: when everything is present it only checks and prints nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang
  qtbase5-dev qtbase5-dev-tools qtkeychain-qt5-dev fonts-wqy-microhei fonts-noto-color-emoji
  libxlsxwriter-dev libminizip-dev nlohmann-json3-dev libcurl4-openssl-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev libsqlite3-dev qttranslations5-l10n
  python3 python3-openpyxl libpq-dev postgresql
)
# Optional groups, asked for by the scripts that need them.
for group in "$@"; do
  case "$group" in
    bench) packages+=(hyperfine libbenchmark-dev time unzip) ;;
    gui)   packages+=(xvfb x11-apps imagemagick) ;;
    wine)  packages+=(g++-mingw-w64-x86-64 wine xvfb libwine-dev) ;;
    *) echo "install-deps: unknown group '$group'" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "install-deps: installing ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
