#!/usr/bin/env bash
# Checks that the manual page tells every long option the program's --help lists, and names none it does not.
# Usage: check-man-options.sh PROGRAM MAN_PAGE
set -euo pipefail
[[ $# -eq 2 ]] || { echo "usage: $0 PROGRAM MAN_PAGE" >&2; exit 2; }
program=$1 page=$2

# The options --help lists, one a line: "  --csv <FILE>   ...", "  -h, --help   ...".
help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help |
    sed -n 's/^  \(-[a-z], \)\{0,1\}\(--[a-z][a-z-]*\).*/\2/p' | LC_ALL=C sort -u)
[[ -n "$help" ]] || { echo "FAIL: $program --help lists no option"; exit 1; }
# The options the page tells, each as an item of its OPZIONI section: ".B \-\-calcola", ".BI \-\-da ...\-\-a ...".
told=$(sed -n '/^\.SH OPZIONI/,/^\.SH /{/^\.TP/{n;p}}' "$page" | grep -o '\\-\\-[a-z][a-z\\-]*' |
    sed 's/\\//g' | LC_ALL=C sort -u)
if [[ "$help" != "$told" ]]; then
    echo "FAIL: the options of $page differ from those of --help (< --help only, > page only):"
    diff <(echo "$help") <(echo "$told") || true
    exit 1
fi
