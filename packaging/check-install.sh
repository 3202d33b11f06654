#!/usr/bin/env bash
# Installs the build into an empty prefix and checks that the tree is what a desktop looks for, file by file.
# Usage: check-install.sh CMAKE BUILD_DIR PREFIX PROGRAM APP_ID PACKAGE VERSION
set -euo pipefail
[[ $# -eq 7 ]] || { echo "usage: $0 CMAKE BUILD_DIR PREFIX PROGRAM APP_ID PACKAGE VERSION" >&2; exit 2; }
cmake=$1 build=$2 prefix=$3 program=$4 id=$5 package=$6 version=$7

rm -rf "$prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

fail=0
bad() { echo "FAIL: $*"; fail=1; }

expected=(
    "bin/$program"
    "libexec/$package/${program}_desktop"
    "share/applications/$id.desktop"
    "share/doc/$package/changelog.gz"
    "share/doc/$package/copyright"
    "share/doc/$package/screenshots/main-window.png"
    "share/doc/$package/screenshots/plot-window.png"
    "share/icons/hicolor/16x16/apps/$id.png"
    "share/icons/hicolor/32x32/apps/$id.png"
    "share/icons/hicolor/48x48/apps/$id.png"
    "share/icons/hicolor/scalable/apps/$id.svg"
    "share/man/man1/$program.1.gz"
    "share/metainfo/$id.metainfo.xml"
    "share/mime/packages/$id.xml"
)
# Anything installed beyond this list would end up in the package unnoticed.
actual=$(cd "$prefix" && find . -not -type d | sed 's|^\./||' | LC_ALL=C sort)
wanted=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
if [[ "$actual" != "$wanted" ]]; then
    bad "installed tree differs from the expected one (< expected, > installed):"
    diff <(echo "$wanted") <(echo "$actual") || true
fi

[[ -x "$prefix/bin/$program" ]] || bad "bin/$program is not executable"
# The program finds its desktop side where it is installed: a figure, which only that side draws, comes out.
if [[ -x "$prefix/bin/$program" ]]; then
    figure=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/$program" --grafico regime --svg - 2>&1 | head -c 5) || true
    [[ "$figure" == "<?xml" ]] || bad "the installed $program draws no figure: $figure"
fi

for size in 16 32 48; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
    if [[ -f "$png" ]] && ! file -b "$png" | grep -q "^PNG image data, $size x $size,"; then
        bad "$png is not a $size x $size PNG: $(file -b "$png")"
    fi
done

# The desktop entry, the icon theme and the metainfo only find each other through these names.
desktop="$prefix/share/applications/$id.desktop"
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
if [[ -f "$desktop" ]]; then
    grep -qx "Exec=$program %f" "$desktop" || bad "the desktop entry does not start $program with the file opened"
    mime="$prefix/share/mime/packages/$id.xml"
    type=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$mime" 2>/dev/null)
    grep -qx "MimeType=$type;" "$desktop" || bad "the desktop entry does not open the study type '$type'"
    grep -q '<glob pattern="\*.rlcstudio"/>' "$mime" 2>/dev/null || bad "the study type does not match *.rlcstudio"
    grep -qx "Icon=$id" "$desktop" || bad "the desktop entry does not name the icon $id"
fi
if [[ -f "$metainfo" ]]; then
    grep -q "<id>$id</id>" "$metainfo" || bad "the metainfo id is not $id"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
        bad "the metainfo does not launch $id.desktop"
    grep -q "<binary>$program</binary>" "$metainfo" || bad "the metainfo does not provide $program"
    # A version bump needs a release entry, with its date, written by hand.
    grep -q "<release version=\"$version\"" "$metainfo" || bad "the metainfo has no release $version"
fi

# The man page and the changelog carry the version by hand too.
man="$prefix/share/man/man1/$program.1.gz"
if [[ -f "$man" ]]; then
    title=$(gzip -dc "$man" | sed -n '/^\.TH /p')
    [[ "$title" == *" \"$program $version\""* ]] || bad "the man page is not for $program $version: $title"
fi
changelog="$prefix/share/doc/$package/changelog.gz"
if [[ -f "$changelog" ]]; then
    entry=$(gzip -dc "$changelog" | sed -n '1,/^ -- /p')
    [[ "$entry" == "$package ($version) "* ]] || bad "the changelog does not start with $package $version"
    # The release date in the metainfo is the day of the changelog entry, taken as UTC.
    day=$(date -u -d "$(sed -n 's/^ -- .*>  //p' <<<"$entry")" +%F) || day=unreadable
    grep -q "<release version=\"$version\" date=\"$day\"" "$metainfo" ||
        bad "the metainfo's release $version is not dated $day like the changelog"
fi

# The copyright file quotes the licence below its last License line, indented, with " ." for blank lines.
license=$(dirname "$0")/../LICENSE
copyright="$prefix/share/doc/$package/copyright"
if [[ -f "$copyright" ]]; then
    quoted=$(awk '/^License: MIT$/ { body = ""; next } { body = body $0 "\n" } END { printf "%s", body }' "$copyright" |
        sed 's/^ \.$//; s/^ //')
    [[ "$quoted" == "$(sed -n '/^Permission/,$p' "$license")" ]] || bad "the licence in $copyright differs from LICENSE"
fi

if [[ $fail -eq 0 ]]; then echo "installed tree in $prefix is complete"; fi
exit $fail
