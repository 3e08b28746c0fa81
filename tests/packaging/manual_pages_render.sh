#!/usr/bin/env bash
# Each manual page renders without a warning from man and groff (the check
# the Debian package checker makes).
#   manual_pages_render.sh PAGE...
set -uo pipefail
status=0
for page in "$@"; do
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
        echo "$page:" >&2
        echo "$warnings" >&2
        status=1
    fi
    lines=$(MANWIDTH=80 man -l "$page" 2>/dev/null | wc -l)
    if [ "$lines" -lt 40 ]; then
        echo "$page renders to $lines lines only" >&2
        status=1
    fi
done
exit $status
