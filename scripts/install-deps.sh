#!/usr/bin/env bash
# Installs the Debian 12 packages a build needs, skipping those already there.
#   scripts/install-deps.sh run    what building and running the program needs
#   scripts/install-deps.sh test   that, plus what the test suite needs
#   scripts/install-deps.sh screenshot   the test suite's, plus a virtual
#                                        display and a notification service
#   scripts/install-deps.sh bench  what building needs, plus what bench/compare.py
#                                  runs beside the project's programs
set -euo pipefail

want=(
  g++ cmake ninja-build pkg-config
  libicu-dev libcurl4-openssl-dev ca-certificates
  qt6-base-dev libcpp-httplib-dev libtomlplusplus-dev libcli11-dev nlohmann-json3-dev
  libsqlite3-dev fonts-wqy-microhei help2man
)
test_packages=(libgtest-dev libbenchmark-dev nodejs dpkg-dev file desktop-file-utils appstream
               clang libclang-rt-14-dev lintian help2man dbus)
case "${1:-run}" in
  run) ;;
  test) want+=("${test_packages[@]}") ;;
  screenshot) want+=("${test_packages[@]}" xvfb dunst qt6-qpa-plugins) ;;
  bench) want+=(libgtest-dev libbenchmark-dev libxcb1-dev python3 curl strace xvfb sqlite3) ;;
  *) echo "usage: $0 [run|test|screenshot|bench]" >&2; exit 2 ;;
esac

missing=()
for package in "${want[@]}"; do
  # node may come from elsewhere than Debian's package; any node on the PATH will do.
  if [ "$package" = nodejs ] && command -v node >/dev/null 2>&1; then continue; fi
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
