#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a temporary prefix and checks the installed tree:
# the program folder, the links on bin/, the library with its soname, the
# desktop entries and icons, the manual pages, the completion, the C header
# and kvx.pc, the Python module; then,
# under Xvfb and as a user who cannot write the program folder, the installed
# kelvara_veru shows the report of a file (read back from the clipboard after
# its copy menu) and keeps its settings in ~/.config/kelvara/, and the
# installed kelvara starts and lists files.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
prefix=$work/prefix
trap 'kill $(jobs -p) 2>/dev/null || true; chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "install_test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

# The tree.
folder=$prefix/lib/kelvara
for f in kelvara kelvara_veru kvxinfo libkvx.so kvx-codec.ini; do
  [ -f "$folder/$f" ] || fail "$folder/$f is missing"
done
for p in kelvara kelvara_veru kvxinfo; do
  [ -x "$folder/$p" ] || fail "$folder/$p is not executable"
  [ "$(readlink -f "$prefix/bin/$p")" = "$(readlink -f "$folder/$p")" ] || fail "bin/$p does not lead to $folder/$p"
done
cmp -s "$folder/kvx-codec.ini" "$source/data/kvx-codec.ini" || fail "the codec table differs"
# The library lies in the library folder, the program folder links to it.
library=$(readlink -f "$folder/libkvx.so")
[ "$library" = "$(readlink -f "$prefix/lib/libkvx.so.1.0.0")" ] || fail "$folder/libkvx.so leads to $library"
[[ "$(readlink "$folder/libkvx.so")" != /* ]] || fail "$folder/libkvx.so is an absolute link"
objdump -p "$library" | grep -q "SONAME *libkvx.so.1$" || fail "libkvx.so.1.0.0 has no soname libkvx.so.1"
[ "$(readlink "$prefix/lib/libkvx.so")" = libkvx.so.1 ] || fail "no libkvx.so link for the linker"
for f in include/kvx.h lib/pkgconfig/kvx.pc share/bash-completion/completions/kvxinfo \
         share/man/man1/kvxinfo.1.gz share/man/man1/kelvara.1.gz share/man/man1/kelvara_veru.1.gz; do
  [ -f "$prefix/$f" ] || fail "$prefix/$f is missing"
done
grep -qx "prefix=$prefix" "$prefix/lib/pkgconfig/kvx.pc" || fail "kvx.pc does not name the prefix"
for d in kelvara kelvara_veru; do
  entry=$prefix/share/applications/$d.desktop
  [ -f "$prefix/share/icons/hicolor/scalable/apps/$d.svg" ] || fail "icon $d.svg is missing"
  out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate $entry: $out"
  [ -z "$out" ] || fail "desktop-file-validate $entry: $out"
  grep -q "^Exec=$d %F$" "$entry" || fail "$entry: Exec"
  grep -q "^Icon=$d$" "$entry" || fail "$entry: Icon"
  grep -q "^Name\[ja\]=" "$entry" || fail "$entry: no Japanese name"
  for type in video/mpeg video/mp2t video/x-msvideo video/quicktime video/mp4 video/x-matroska video/x-flv \
              video/x-ms-wmv audio/mpeg audio/flac audio/aac audio/eac3; do
    grep -q "^MimeType=.*$type;" "$entry" || fail "$entry: $type is not in MimeType"
  done
  # Types whose files the analysis does not know (Theora, DTS-HD) would
  # offer the programs for files they only call unsupported.
  for type in video/ogg video/x-theora+ogg audio/vnd.dts.hd; do
    if grep -q "^MimeType=\(.*;\)\?$type;" "$entry"; then fail "$entry: $type is in MimeType"; fi
  done
done

# kvxinfo through its link finds its library and codec table.
sample=$source/samples/avi_msmpeg4_mp3.avi
"$prefix/bin/kvxinfo" "$sample" > "$work/kvxinfo.txt"
cmp -s "$work/kvxinfo.txt" <("$build/bin/kvxinfo" "$sample") || fail "the installed kvxinfo reports otherwise"
grep -q "MS MPEG-4 V3" "$work/kvxinfo.txt" || fail "the installed kvxinfo has no codec names"

# The Python module finds the program folder from where it was installed.
module=$(find "$prefix/lib" -path "*-packages/kelvara/__init__.py")
[ -n "$module" ] || fail "no Python module kelvara"
record=$(cd "$work" && PYTHONPATH=$(dirname "$(dirname "$module")") /usr/bin/python3 -c \
  'import json, sys, kelvara; print(json.dumps(kelvara.analyze(sys.argv[1]), ensure_ascii=False, separators=(",", ":")))' \
  "$sample")
[ "$record" = "$("$prefix/bin/kvxinfo" --json "$sample")" ] || fail "the installed module's record: $record"

# The programs under Xvfb, as a user who cannot write the program folder.
chmod 755 "$work"
mkdir -p "$work/home" "$work/files"
cp "$sample" "$work/files/clip.avi"
cp "$sample" "$work/files/movie.mpg"   # a wrong extension: a notice row
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody:nogroup "$work/home" "$work/files"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
else
  chmod a-w "$folder"
  as_user=()
fi
# Started in the background: the job's process becomes the program.
run() { exec "${as_user[@]}" env HOME="$work/home" XDG_CONFIG_HOME= XDG_RUNTIME_DIR= QT_QPA_PLATFORM=xcb \
          KELVARA_MESSAGE_LOG="$work/home/messages.log" KELVARA_LOCK_PATH="$work/home/Kelvara.lock" "$@"; }
window_of() { timeout 30 xdotool search --sync --onlyvisible --name "$1" | head -1; }

run "$prefix/bin/kelvara_veru" "$work/files/clip.avi" &
viewer=$!
id=$(window_of "Kelvara mini") || fail "no kelvara_veru window"
xdotool windowfocus --sync "$id"
expected=$(cat "$work/kvxinfo.txt"; echo "Kelvara mini 200601 Unicode / DLL 200601")
expected=${expected/avi_msmpeg4_mp3.avi/clip.avi}
copied=
for _ in $(seq 20); do   # a loaded machine may take its time
  xdotool key alt+c
  sleep 0.5
  copied=$(xclip -o -selection clipboard 2>/dev/null || true)
  [ "$copied" != "$expected" ] || break
done
[ "$copied" = "$expected" ] || fail "kelvara_veru's copied report:
$copied"
xdotool key Escape   # the window has the keyboard: the program ends
for _ in $(seq 50); do kill -0 $viewer 2>/dev/null || break; sleep 0.2; done
if kill -0 $viewer 2>/dev/null; then fail "Esc did not end kelvara_veru"; fi
grep -q "^Width=580" "$work/home/.config/kelvara/kelvara_veru.ini" || fail "no settings in ~/.config/kelvara/"
[ ! -e "$folder/kelvara_veru.ini" ] || fail "settings were written into the program folder"

# kelvara reads its settings from ~/.config/kelvara/ (a listed folder that is
# gone is said) and lists the files given: their rows are drawn.
printf '[dir1]\r\n/nonexistent/folder\r\n' > "$work/home/.config/kelvara/kelvara.ini"
run "$prefix/bin/kelvara" "$work/files/clip.avi" "$work/files/movie.mpg" &
browser=$!
id=$(window_of "^Kelvara$") || fail "no kelvara window"
shown=
for _ in $(seq 30); do   # the files are analysed once the window shows
  sleep 0.5
  import -window "$id" "$work/browser.png"
  colours=$(convert "$work/browser.png" -format %c histogram:info:-)
  if grep -q "(196,223,248)" <<<"$colours" && grep -q "(255,186,186)" <<<"$colours"; then shown=1; break; fi
done
[ -z "${KVX_KEEP_SHOT:-}" ] || cp "$work/browser.png" "$KVX_KEEP_SHOT"
[ -n "$shown" ] || fail "kelvara shows no file rows with their extension notice"
grep -q "上位フォルダに変更しました" "$work/home/messages.log" || fail "kelvara did not read ~/.config/kelvara/kelvara.ini"
kill $browser
wait $browser 2>/dev/null || true
echo "install_test: the installed tree and programs work"
