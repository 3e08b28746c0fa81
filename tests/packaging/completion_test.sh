#!/usr/bin/env bash
# The bash completion of tessel offers its command, its options (read from
# the program's help), the values of the options that have a fixed set, and
# folders after --output.
#   completion_test.sh TESSEL COMPLETION_FILE
set -uo pipefail
tessel=$1
source "$2"
status=0

# Completes the words given (the last one is the word being typed).
complete_words() {
    COMP_WORDS=("$tessel" "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    _tessel
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}

expect() {
    local expected=$1
    shift
    local got
    got=$(complete_words "$@")
    if [ "$got" != "$expected" ]; then
        echo "completing '$*': expected '$expected', got '$got'" >&2
        status=1
    fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/out-a" "$work/out-b"
touch "$work/out-file"

expect "repair " re
expect "--help --version " --
expect "--channels --columns " repair --c
expect "-q " repair a.psd -q
expect "--quiet " repair a.psd --q
expect "--lang " repair --la
expect "1 16 " repair --depth 1
expect "0 1 2 3 4 7 8 9 " repair --mode ""
expect "$work/out-a $work/out-b " repair -o "$work/out"
expect "$work/out-a $work/out-b $work/out-file " repair "$work/out"
exit $status
