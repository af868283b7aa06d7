#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A C caller analyses files with its address space held small, from too
# small for the library's buffers to enough for all of them: every run ends
# normally (the library reports a shortage in its results and never lets an
# exception or an abort reach the caller).
#   memory_limit.sh C_CLIENT LIBRARY FILE...
set -u
client=$1 lib=$2
shift 2
failures=0
for mb in $(seq 6 40); do
  out=$( (ulimit -v $((mb * 1024)); exec "$client" "$lib" "$@") 2>&1 )
  rc=$?
  if [ $rc -ge 128 ] || grep -q -e terminate -e bad_alloc <<<"$out"; then
    echo "limit ${mb} MiB: status $rc"
    echo "$out" | tail -3
    failures=$((failures + 1))
  fi
done
[ $failures -eq 0 ] && echo "every run ended normally"
exit $((failures > 0))
