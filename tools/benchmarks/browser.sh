#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The folder browser against kvxinfo -j 1 on the same folder: the wall time of
# a listing ("リスト更新" from the keyboard: folder scan and batch analysis)
# under Xvfb, next to kvxinfo's time on that folder, from the same build.
#
#   tools/benchmarks/browser.sh [COPIES] [RUNS]   (default 30 copies of samples/, 3 runs)
#
# The folder holds COPIES hard links (or copies) of every sample, about 3,000
# files for 30.  The browser runs from a program folder of its own whose
# settings list that folder; KELVARA_QUIT_AFTER_BATCH makes it close when the
# listing has ended.  Its time runs from the key press to the program's exit;
# the median of RUNS runs is reported with the median processor time the
# program used in it, and kvxinfo's median time (and mean processor time)
# from hyperfine.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/setup.sh
KVX_PACKAGES=(xvfb xauth xdotool hyperfine python3)
kvx_install_missing
if [ -f build/build.ninja ]; then
  cmake --build build -j2 --target kelvara kvxinfo kvx >&2
else
  kvx_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache >&2
fi

copies=${1:-30}
runs=${2:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bin="$PWD/build/bin"

mkdir -p "$work/set" "$work/program"
for ((i = 1; i <= copies; i++)); do
  for f in samples/*; do
    case "$f" in *.tsv) continue ;; esac
    ln "$f" "$work/set/$i-$(basename "$f")" 2>/dev/null || cp "$f" "$work/set/$i-$(basename "$f")"
  done
done
count=$(ls "$work/set" | wc -l)
ln -s "$bin/libkvx.so" "$bin/kvx-codec.ini" "$work/program/"

# One listing of the folder in a fresh program folder; prints the seconds
# from the key press to the program's exit, and the processor seconds the
# program used in that time.  Runs inside Xvfb.
cat > "$work/run-once.sh" <<'EOF'
#!/usr/bin/env bash
set -euo pipefail
work=$1 bin=$2
rm -f "$work/program/kelvara.ini" "$work/messages.log"
printf '[dir1]\r\n%s/\r\n' "$work/set" > "$work/program/kelvara.ini"
KELVARA_PROGRAM_DIR="$work/program" KELVARA_LOCK_PATH="$work/Kelvara.lock" \
  KELVARA_MESSAGE_LOG="$work/messages.log" KELVARA_QUIT_AFTER_BATCH=1 QT_QPA_PLATFORM=xcb \
  timeout 600 "$bin/kelvara" &   # a key press that was not taken leaves the window open
pid=$!
window=$(xdotool search --sync --onlyvisible --name '^Kelvara$' | head -n 1)
sleep 1  # let the window settle and take the focus
xdotool windowfocus --sync "$window"
# Processor seconds: the program's own before the key press, and those of
# every child this shell has reaped (the program's, once it has ended).
started_cpu=$(awk -v tick="$(getconf CLK_TCK)" '{ print ($14 + $15) / tick }' "/proc/$(pgrep -P "$pid" -x kelvara)/stat")
# (`times` runs in this shell, not in a subshell, whose children are its own.)
reaped_cpu() { awk 'NR == 2 { n = 0; for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); n += p[1] * 60 + p[2] } print n }' "$1"; }
times > "$work/times-before"
start=$(date +%s.%N)
xdotool key --clearmodifiers alt+l Return   # "リスト(&L)" > "更新"
status=0
wait "$pid" || status=$?
end=$(date +%s.%N)
times > "$work/times-after"
reaped_before=$(reaped_cpu "$work/times-before") reaped_after=$(reaped_cpu "$work/times-after")
if [ "$status" -ne 0 ]; then echo "kelvara ended with status $status" >&2; exit 1; fi
if [ -s "$work/messages.log" ]; then echo "messages:" >&2; cat "$work/messages.log" >&2; fi
python3 -c "print(f'{$end - $start:.2f} {$reaped_after - $reaped_before - $started_cpu:.2f}')"
EOF
chmod +x "$work/run-once.sh"

echo "== $count files ($(du -shl --apparent-size "$work/set" | cut -f1)); the browser and kvxinfo from $bin"
hyperfine --style basic --warmup 1 --runs 5 --export-json "$work/kvxinfo.json" \
  -n "kvxinfo -j 1" "$bin/kvxinfo -j 1 $work/set > /dev/null" >&2
results=()
for ((r = 1; r <= runs; r++)); do
  run=$(xvfb-run -a -s "-screen 0 1280x1024x24" "$work/run-once.sh" "$work" "$bin")
  read -r wall cpu <<< "$run"
  echo "kelvara run $r: $wall s ($cpu s processor)" >&2
  results+=("$wall:$cpu")
done
python3 - "$work/kvxinfo.json" "${results[@]}" <<'PY'
import json, statistics, sys
k = json.load(open(sys.argv[1]))["results"][0]
runs = [tuple(map(float, r.split(":"))) for r in sys.argv[2:]]
wall = statistics.median(w for w, _ in runs)
cpu = statistics.median(c for _, c in runs)
k_cpu = k["user"] + k["system"]
print(f"kvxinfo -j 1: {k['median']:.2f} s ({k_cpu:.2f} s processor); "
      f"kelvara, listing under Xvfb (median of {len(runs)}): {wall:.2f} s ({cpu:.2f} s processor); "
      f"ratio {wall / k['median']:.1f}x ({cpu / k_cpu:.1f}x processor)")
PY
