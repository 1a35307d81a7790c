#!/usr/bin/env bash
# Builds the Debian package from the default build (which must be built) and
# checks it without installing it: the files it holds (the built-in site
# definitions byte for byte as in the source tree), that its Depends cover
# every library the programs link (libcurl in the lowest version whose
# options they use) and its Recommends the CJK font, that the
# unpacked programs run, the menu entry and AppStream metadata through their
# validators, and the whole package through lintian, which must find no error
# and no warning.
# The man page of sms-fetch has a synopsis of one command a line and a
# section per command, and its bash completion completes every command.
#   scripts/check-package.sh [BUILD_DIR]     (default: build/default)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/default}
metainfo=usr/share/metainfo/org.example.sms_receiver.metainfo.xml
desktop_entry=usr/share/applications/sms-receiver.desktop
expected_files=(
  usr/bin/sms-receiver
  usr/bin/sms-fetch
  usr/bin/sample-sites
  "$desktop_entry"
  usr/share/icons/hicolor/scalable/apps/sms-receiver.svg
  "$metainfo"
  usr/share/sms-receiver/sites/interface1.toml
  usr/share/sms-receiver/sites/interface2.toml
  usr/share/sms-receiver/sites/interface3.toml
  usr/share/sms-receiver/sites/interface4.toml
  usr/share/man/man1/sms-receiver.1.gz
  usr/share/man/man1/sms-fetch.1.gz
  usr/share/man/man1/sample-sites.1.gz
  usr/share/bash-completion/completions/sms-fetch
  usr/share/doc/sms-receiver/copyright
  usr/share/doc/sms-receiver/changelog.gz
)

fail() {
  echo "check-package: $*" >&2
  exit 1
}

rm -f "$build"/sms-receiver_*.deb
(cd "$build" && cpack -G DEB)
debs=("$build"/sms-receiver_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  fail "cpack made no single sms-receiver_*.deb"
fi
deb=${debs[0]}

echo "== $deb"
dpkg-deb -I "$deb"
dpkg-deb -c "$deb"

# The files: those expected, and nothing else (no test program, header or
# library slipping in through an install rule).
mapfile -t packaged < <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {sub(/^\.\//, "", $NF); print $NF}')
for file in "${expected_files[@]}"; do
  printf '%s\n' "${packaged[@]}" | grep -qxF "$file" || fail "$file is not in the package"
done
for file in "${packaged[@]}"; do
  printf '%s\n' "${expected_files[@]}" | grep -qxF "$file" || fail "unexpected file in the package: $file"
done

# The relations.
depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
names_of() { tr ',|' '\n' <<<"$1" | sed 's/^ *//; s/[ (].*//' | grep -v '^$'; }
has_relation() { names_of "$1" | grep -qxE "$2"; }      # $2: a pattern
names_package() { names_of "$1" | grep -qxF "$2"; }     # $2: a package name
for package in libqt6widgets6 libqt6gui6 libqt6core6 libqt6dbus6 libcurl4 'libicu[0-9]+' ca-certificates; do
  has_relation "$depends" "$package" || fail "Depends does not name $package: $depends"
done
# libcurl is loaded at run time, so its version is the package's to name:
# the lowest whose options the programs use.
lowest_libcurl=$(sed -n 's/^set(SMS_LOWEST_LIBCURL_VERSION "\(.*\)")$/\1/p' CMakeLists.txt)
[ -n "$lowest_libcurl" ] || fail "CMakeLists.txt sets no SMS_LOWEST_LIBCURL_VERSION"
grep -qF "libcurl4 (>= $lowest_libcurl)" <<<"$depends" ||
  fail "Depends does not name libcurl4 (>= $lowest_libcurl): $depends"
has_relation "$recommends" fonts-wqy-microhei ||
  fail "Recommends does not name fonts-wqy-microhei: $recommends"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"

# Every library a program links directly comes from a package that Depends
# names, so that what dpkg-shlibdeps worked out is checked against the
# binaries themselves.
package_of_file() {
  local path=$1 candidate owner
  for candidate in "$path" "/usr$path" "$(readlink -f "$path")"; do
    if owner=$(dpkg -S "$candidate" 2>/dev/null | grep -v '^diversion' | head -n 1); then
      [ -n "$owner" ] && { echo "${owner%%:*}"; return 0; }
    fi
  done
  return 1
}
for program in "$unpacked"/usr/bin/*; do
  mapfile -t needed < <(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  for soname in "${needed[@]}"; do
    path=$(ldd "$program" | awk -v soname="$soname" '$1 == soname && $2 == "=>" {print $3}')
    [ -n "$path" ] || path=$(ldd "$program" | awk -v soname="$soname" '$1 ~ soname {print $1}')
    owner=$(package_of_file "$path") || fail "$(basename "$program"): no package holds $soname ($path)"
    # Architecture-qualified names (libc6:amd64) and multiple owners
    # ("a, b: path") come out as the first package name.
    owner=${owner%%,*}
    names_package "$depends" "$owner" ||
      fail "$(basename "$program") links $soname from $owner, which Depends does not name: $depends"
  done
done

# The site definitions are the source tree's, byte for byte.
for definition in sites/definitions/*.toml; do
  cmp -s "$definition" "$unpacked/usr/share/sms-receiver/sites/$(basename "$definition")" ||
    fail "usr/share/sms-receiver/sites/$(basename "$definition") differs from $definition"
done

# The unpacked programs run. No settings file of the machine's user is read.
home=$unpacked/home
mkdir -p "$home"
usage=$(HOME=$home XDG_CONFIG_HOME='' "$unpacked/usr/bin/sms-fetch" --help) ||
  fail "usr/bin/sms-fetch --help did not exit with status 0"
grep -q '^usage: sms-fetch numbers' <<<"$usage" || fail "usr/bin/sms-fetch --help printed no usage: $usage"
# The built-in sites are in the program itself, not read from /usr/share.
built_in=$(HOME=$home XDG_CONFIG_HOME='' "$unpacked/usr/bin/sms-fetch" sites | grep -c $'\tbuilt in\t') ||
  fail "usr/bin/sms-fetch sites listed no built-in site"
[ "$built_in" -eq 4 ] || fail "usr/bin/sms-fetch sites listed $built_in built-in sites, not 4"
# sms-fetch's man page: the synopsis holds every command of --help on a line
# of its own, and each has a section of its own.
mapfile -t commands < <(sed -n 's/^\(usage:\)\{0,1\} *sms-fetch \([a-z][a-z ]*[a-z]\)\( .*\)\{0,1\}$/\2/p' <<<"$usage" |
  sed 's/ \(([^)]*\|\[.*\|-.*\|[A-Z].*\)$//')
[ ${#commands[@]} -ge 9 ] || fail "sms-fetch --help names ${#commands[@]} commands: ${commands[*]}"
page=$(zcat "$unpacked/usr/share/man/man1/sms-fetch.1.gz")
synopsis=$(sed -n '/^\.SH SYNOPSIS$/,/^\.SH /p' <<<"$page")
for command in "${commands[@]}"; do
  grep -qxF ".SY \"sms\\-fetch $command\"" <<<"$synopsis" ||
    fail "the man page's SYNOPSIS has no line of its own for sms-fetch $command"
  grep -qxF ".SH \"SMS-FETCH ${command^^}\"" <<<"$page" ||
    fail "the man page has no section for sms-fetch $command"
done
# The completion: it reads in bash, and offers every command.
completion=$unpacked/usr/share/bash-completion/completions/sms-fetch
bash -n "$completion" || fail "the bash completion does not read in bash"
offered=$(bash --norc --noprofile -c 'source "$1"; COMP_WORDS=(sms-fetch ""); COMP_CWORD=1; _sms_fetch;
  printf "%s\n" "${COMPREPLY[@]}"' bash "$completion") || fail "the bash completion failed"
for command in "${commands[@]}"; do
  grep -qxF "${command%% *}" <<<"$offered" || fail "the bash completion does not offer $command"
done
usage=$(HOME=$home "$unpacked/usr/bin/sample-sites" --help) ||
  fail "usr/bin/sample-sites --help did not exit with status 0"
grep -q '^usage: sample-sites' <<<"$usage" || fail "usr/bin/sample-sites --help printed no usage: $usage"
# The window opens on the offscreen platform and keeps running until stopped;
# a missing library or a crash at start-up ends it at once.
status=0
HOME=$home XDG_CONFIG_HOME='' QT_QPA_PLATFORM=offscreen \
  timeout 5 "$unpacked/usr/bin/sms-receiver" >/dev/null 2>&1 || status=$?
[ "$status" -eq 124 ] || fail "usr/bin/sms-receiver ended by itself with status $status"

# The menu entry and the AppStream metadata, each alone and together.
desktop-file-validate "$unpacked/$desktop_entry" || fail "desktop-file-validate failed"
appstreamcli validate --no-net "$unpacked/$metainfo" || fail "appstreamcli validate failed"
appstreamcli validate-tree --no-net "$unpacked" || fail "appstreamcli validate-tree failed"

# Debian's own checker: no error and no warning (its informational tags are
# shown, not counted).
lintian --display-info --fail-on error,warning "$deb" || fail "lintian found errors or warnings"

echo "check-package: $deb is complete"
