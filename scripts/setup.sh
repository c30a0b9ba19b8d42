#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with.
# Idempotent: asks apt only for what is missing and says nothing when all is there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  libopus-dev libspeex-dev libopencore-amrnb-dev
  libsoundtouch-dev libmpg123-dev
  zlib1g-dev libminizip-dev libsqlite3-dev libssl-dev
  nlohmann-json3-dev libasio-dev libcurl4-openssl-dev libcpp-httplib-dev
  libspdlog-dev libfmt-dev
  libplist-dev libplist++-dev libicu-dev
  libcairo2-dev libpango1.0-dev libfontconfig-dev libturbojpeg0-dev libexif-dev fonts-dejavu-core
  fonts-material-design-icons-iconfont
  libqrencode-dev libzbar-dev
  libsdl2-dev xvfb xauth libxtst-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  openssl sqlite3 espeak-ng sox jq bsdextrautils stress-ng
  clang libclang-rt-14-dev lld
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
