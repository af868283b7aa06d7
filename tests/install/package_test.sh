#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the Debian package, installs it, checks the installed copy and
# removes it: lintian, the package's files and fields, the installed kvxinfo
# (its reports are the build's), `man kvxinfo`, the completion of
# `kvxinfo --`, a C program built against the installed library with
# pkg-config, the Python module's tests and the Dask example on two workers;
# removal leaves nothing of the package.
#   package_test.sh PACKAGE.deb SOURCE_DIR BUILD_DIR
# As root with CI set, or with KVX_PACKAGE_TEST=system, the package goes into
# the machine (apt-get install, then purge); otherwise into a throwaway root
# (dpkg-deb -x), with the search paths pointed into it.
set -euo pipefail
deb=$(readlink -f "$1")
source=$(readlink -f "$2")
build=$(readlink -f "$3")
work=$(mktemp -d)
mode=${KVX_PACKAGE_TEST:-}
if [ -z "$mode" ]; then
  if [ "$(id -u)" -eq 0 ] && [ -n "${CI:-}" ]; then mode=system; else mode=root; fi
fi
arch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
installed=
cleanup() {
  if [ "$mode" = system ] && [ -n "$installed" ]; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq kelvara >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "package_test: $*" >&2; exit 1; }
samples=$source/samples

echo "package_test: lintian"
lintian --fail-on error,warning "$deb" || fail "lintian reports errors or warnings"

# Every file of the package, and nothing else.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort > "$work/files"
sort > "$work/expected" <<EOF
usr/bin/kelvara
usr/bin/kelvara_veru
usr/bin/kvxinfo
usr/include/kvx.h
usr/lib/$arch/libkvx.so
usr/lib/$arch/libkvx.so.1
usr/lib/$arch/libkvx.so.1.0.0
usr/lib/$arch/pkgconfig/kvx.pc
usr/lib/kelvara/kelvara
usr/lib/kelvara/kelvara_veru
usr/lib/kelvara/kvx-codec.ini
usr/lib/kelvara/kvxinfo
usr/lib/kelvara/libkvx.so
usr/lib/python3/dist-packages/kelvara/__init__.py
usr/lib/python3/dist-packages/kelvara/_abi.py
usr/lib/python3/dist-packages/kelvara/_extensions.py
usr/lib/python3/dist-packages/kelvara/_layout.py
usr/lib/python3/dist-packages/kelvara/_library.py
usr/share/applications/kelvara.desktop
usr/share/applications/kelvara_veru.desktop
usr/share/bash-completion/completions/kvxinfo
usr/share/doc/kelvara/changelog.gz
usr/share/doc/kelvara/copyright
usr/share/doc/kelvara/examples/kelvara_dask.py
usr/share/icons/hicolor/scalable/apps/kelvara.svg
usr/share/icons/hicolor/scalable/apps/kelvara_veru.svg
usr/share/lintian/overrides/kelvara
usr/share/man/man1/kelvara.1.gz
usr/share/man/man1/kelvara_veru.1.gz
usr/share/man/man1/kvxinfo.1.gz
EOF
diff -u "$work/expected" "$work/files" >&2 || fail "the package's files differ from the list above"
dpkg-deb -f "$deb" Depends | grep -q "libqt6widgets6" || fail "Depends lacks the Qt libraries: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -I "$deb" shlibs | grep -qx "libkvx 1 kelvara (>= [0-9]*)" || fail "no shlibs entry for libkvx.so.1"
dpkg-deb -I "$deb" triggers | grep -qx "activate-noawait ldconfig" || fail "no ldconfig trigger"

echo "package_test: installing ($mode)"
if [ "$mode" = system ]; then
  if dpkg-query -W -f='${Status}' kelvara 2>/dev/null | grep -q installed; then
    fail "a kelvara package is installed already; remove it first"
  fi
  installed=1
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
  root=
  pkg_config_prefix=()
  man=(man)
else
  root=$work/root
  dpkg-deb -x "$deb" "$root"
  export PATH=$root/usr/bin:$PATH
  export LD_LIBRARY_PATH=$root/usr/lib/$arch
  export PYTHONPATH=$root/usr/lib/python3/dist-packages
  export PKG_CONFIG_PATH=$root/usr/lib/$arch/pkgconfig
  export XDG_DATA_DIRS=$root/usr/share
  pkg_config_prefix=(--define-variable=prefix="$root/usr")
  man=(man -M "$root/usr/share/man")
fi
[ "$(command -v kvxinfo)" = "$root/usr/bin/kvxinfo" ] || fail "kvxinfo is not the installed one: $(command -v kvxinfo)"

# The installed kvxinfo reports as the build does, codec names included.
kvxinfo "$samples" > "$work/installed.txt"
"$build/bin/kvxinfo" "$samples" > "$work/built.txt"
cmp -s "$work/installed.txt" "$work/built.txt" || fail "the installed kvxinfo reports otherwise than the build"
grep -q "MS MPEG-4 V3" "$work/installed.txt" || fail "the installed kvxinfo finds no codec table"

# man kvxinfo shows the page; the other two pages are there too.
for page in kvxinfo kelvara kelvara_veru; do
  where=$("${man[@]}" -w "$page") || fail "man finds no page $page"
  [ "$where" = "$root/usr/share/man/man1/$page.1.gz" ] || fail "man $page finds $where"
done
MANPAGER=cat MANWIDTH=80 "${man[@]}" kvxinfo 2>/dev/null > "$work/man.txt"
grep -q "kvxinfo - tell what is inside media files" "$work/man.txt" || fail "man kvxinfo shows no page"
grep -q -- "--mpeg-read-mb N" "$work/man.txt" || fail "man kvxinfo has no options"

# kvxinfo --<TAB> and kvxinfo FILE<TAB>, through bash-completion's loader.
complete_words() {
  bash -c 'source /usr/share/bash-completion/bash_completion
           _completion_loader kvxinfo
           function=$(complete -p kvxinfo | sed -n "s/.*-F \([^ ]*\) .*/\1/p")
           COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
           "$function" kvxinfo "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
           printf "%s\n" "${COMPREPLY[@]}"' bash "$@"
}
[ "$(complete_words kvxinfo -- | sort | tr '\n' ' ')" = \
  "--csv --delay-ms --expand --flv-force --help --json --metaseek --mpeg-read-mb --pts --samples --version --wmv-read-mb " ] ||
  fail "kvxinfo --<TAB> gives: $(complete_words kvxinfo -- | tr '\n' ' ')"
[ "$(complete_words kvxinfo --js)" = "--json" ] || fail "kvxinfo --js<TAB> gives: $(complete_words kvxinfo --js)"
[ "$(complete_words kvxinfo --json "$samples/ac3_" | sort)" = "$(ls -d "$samples"/ac3_*)" ] ||
  fail "kvxinfo FILE<TAB> gives: $(complete_words kvxinfo --json "$samples/ac3_")"
[ -z "$(complete_words kvxinfo --mpeg-read-mb "")" ] || fail "a number is completed with names"

# A C program built against the installed copy with pkg-config.
sample=$samples/avi_msmpeg4_mp3.avi
read -ra flags <<<"$(pkg-config "${pkg_config_prefix[@]}" --cflags --libs kvx)"
cc -std=c11 -Wall -Wextra -Werror -o "$work/kvx_report" "$source/tests/install/kvx_report.c" "${flags[@]}" ||
  fail "the C program does not build with: ${flags[*]}"
codecdir=$(pkg-config "${pkg_config_prefix[@]}" --variable=codecdir kvx)
# Its report is the library's CP932 text with CR LF; kvxinfo's the same in
# UTF-8, after the file's name and before an empty line.
"$work/kvx_report" "$codecdir" "$sample" | iconv -f CP932 -t UTF-8 | tr -d '\r' > "$work/c.txt"
{ kvxinfo "$sample" | sed '1d;${/^$/d}'; echo "version 200601"; } > "$work/c_expected.txt"
diff -u "$work/c_expected.txt" "$work/c.txt" >&2 || fail "the C program reports otherwise than kvxinfo"

# The Python module: the installed copy, its tests and the Dask example.
python=/usr/bin/python3
where=$(cd "$work" && "$python" -c 'import kelvara; print(kelvara.__file__)')
[ "$where" = "$root/usr/lib/python3/dist-packages/kelvara/__init__.py" ] || fail "python imports kelvara from $where"
(cd "$work" && "$python" -m pytest -q -p no:cacheprovider "$source/python/tests" \
   --kvxinfo "$(command -v kvxinfo)" --samples "$samples") || fail "the Python tests failed"

echo "package_test: removing"
if [ "$mode" = system ]; then
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq kelvara >/dev/null
  installed=
  left=
  while read -r file; do
    if [ -e "/$file" ] || [ -L "/$file" ]; then left+=" /$file"; fi
  done < "$work/files"
  for folder in /usr/lib/kelvara /usr/lib/python3/dist-packages/kelvara /usr/share/doc/kelvara; do
    if [ -e "$folder" ]; then left+=" $folder"; fi
  done
  [ -z "$left" ] || fail "removal left:$left"
  if dpkg-query -W kelvara >/dev/null 2>&1; then fail "dpkg still knows kelvara"; fi
else
  rm -rf "$root"
fi
echo "package_test: the package installs, works and goes"
