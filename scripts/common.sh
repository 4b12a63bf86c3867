# Shared by ./run and ./test: install what is missing, then configure and build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build"

# Debian packages the build and the tests need; fonts-liberation brings the windows' font
# (Liberation Sans Narrow), xvfb to xclip the real desktop of the window tests, the wrappers
# accounts that exist only inside the credential tests, clang the fuzz targets, Chromium with its
# driver the hotline's browser tests, PostgreSQL the server's shared store and its tests.
PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libssl-dev libacl1-dev libpam0g-dev samba-common-bin
  libcpp-httplib-dev libmicrohttpd-dev libsqlite3-dev unixodbc-dev libsqliteodbc
  libcurl4-openssl-dev squid
  iproute2 libcups2-dev cups-daemon cups-client qt6-base-dev qt6-translations-l10n
  fonts-liberation2 fonts-liberation
  libxcb1-dev xvfb openbox xdotool x11-apps x11-utils xclip imagemagick
  libpam-wrapper libnss-wrapper clang libclang-rt-14-dev
  chromium chromium-driver python3-selenium libpq-dev postgresql)

install_missing() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  # Packages with a service (squid) must not start it: the tests run their own instances.
  local policy=/usr/sbin/policy-rc.d added="" rc=0
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null
    $sudo chmod 755 "$policy"
    added=1
  fi
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q || rc=$?
  if [ "$rc" -eq 0 ]; then
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
      "${missing[@]}" || rc=$?
  fi
  [ -n "$added" ] && $sudo rm -f "$policy"
  return "$rc"
}

# The fuzz targets, with clang in a build folder of their own.
FUZZ_BUILD="$ROOT/build-fuzz"
configure_fuzz() {
  if [ ! -f "$FUZZ_BUILD/build.ninja" ]; then
    cmake -S "$ROOT" -B "$FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++ -DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF
  fi
}

configure_and_build() {
  if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  fi
  cmake --build "$BUILD"
}
