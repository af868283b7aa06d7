#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual pages: each renders without a warning, and every option that
# `kvxinfo --help` prints is described in kvxinfo(1).
#   manpages_test.sh KVXINFO SOURCE_DIR
set -euo pipefail
kvxinfo=$1
source=$2
fail() { echo "manpages_test: $*" >&2; exit 1; }

for page in cli/kvxinfo.1 browser/kelvara.1 viewer/kelvara_veru.1; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$source/$page" 2>&1 >/dev/null) ||
    fail "$page does not render"
  [ -z "$warnings" ] || fail "$page: $warnings"
done

# The options of the help text (-j, --json, ...), and the page's option
# entries as they read once rendered.
options=$("$kvxinfo" --help | grep -oE '(^|[ ,])--?[a-z][a-z-]*' | sed 's/^[ ,]*//' | sort -u)
[ "$(wc -l <<<"$options")" -ge 10 ] || fail "too few options in kvxinfo --help: $options"
entries=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$source/cli/kvxinfo.1" 2>/dev/null |
          sed -n '/^OPTIONS/,/^EXIT STATUS/p' | grep -oE '^ {7}-[^ ]*( [^ ]*)?' | tr ',' ' ')
for option in $options; do
  grep -qE -- "(^| )$option( |$)" <<<"$entries" || fail "kvxinfo(1) has no entry for $option"
done
echo "manpages_test: every kvxinfo option is in kvxinfo(1)"
