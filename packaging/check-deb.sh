#!/usr/bin/env bash
# Builds the Debian package into an empty folder and checks that it holds exactly the installed tree, under /usr.
# Usage: check-deb.sh CPACK CONFIG OUTDIR TREE
set -euo pipefail
[[ $# -eq 4 ]] || { echo "usage: $0 CPACK CONFIG OUTDIR TREE" >&2; exit 2; }
cpack=$1 config=$2 out=$3 tree=$4

rm -rf "$out"
mkdir -p "$out"
if ! log=$("$cpack" --config "$config" -B "$out" 2>&1); then
    echo "$log"
    echo "FAIL: cpack did not make the package"
    exit 1
fi
debs=("$out"/*.deb)
if [[ ${#debs[@]} -ne 1 || ! -f ${debs[0]} ]]; then
    echo "FAIL: cpack made ${#debs[@]} packages in $out, not one"
    exit 1
fi

packaged=$(dpkg-deb --fsys-tarfile "${debs[0]}" | tar -t | grep -v '/$' | sed 's|^\./usr/||' | LC_ALL=C sort)
installed=$(cd "$tree" && find . -not -type d | sed 's|^\./||' | LC_ALL=C sort)
if [[ "$packaged" != "$installed" ]]; then
    echo "FAIL: ${debs[0]} differs from the installed tree $tree (< installed, > packaged):"
    diff <(echo "$installed") <(echo "$packaged") || true
    exit 1
fi
echo "${debs[0]} holds the installed tree"
