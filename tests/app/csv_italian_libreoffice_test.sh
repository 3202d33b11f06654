#!/usr/bin/env bash
# LibreOffice Calc, importing as an Italian spreadsheet does, reads every cell of the program's "CSV per fogli di
# calcolo in italiano" as a number, where the same import reads most of today's comma file as text.
# Usage: csv_italian_libreoffice_test.sh RLC_CIRCUIT. Exits 77 (skipped) where LibreOffice is not installed: it is
# large, and no build needs it.
set -euo pipefail
program=$1
if ! command -v soffice >/dev/null; then
    echo "soffice missing: LibreOffice Calc is needed for this check only" >&2
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$program" --calcola --csv virgole.csv --csv-it campioni.csv >/dev/null
"$program" --risonanza --csv-it risonanza.csv >/dev/null

# Calc's text import: separator (59 ';', 44 ','), quote (34 '"'), UTF-8 (76), from line 1, the language Italian (1040).
convert() {
    soffice "-env:UserInstallation=file://$work/profile" --headless \
        "--infilter=Text - txt - csv (StarCalc):$2,34,76,1,,1040" --convert-to fods "$1" >/dev/null 2>&1
    [[ -f "${1%.csv}.fods" ]] || { echo "LibreOffice did not convert $1" >&2; exit 1; }
}
cells() { grep -o "office:value-type=\"$2\"" "${1%.csv}.fods" | wc -l; }
fail=0
expect() {
    if [[ "$2" != "$3" ]]; then
        echo "$1: $2, expected $3" >&2
        fail=1
    fi
}

convert campioni.csv 59
# 1000 samples of five columns under the header's five texts.
expect "campioni.csv: number cells" "$(cells campioni.csv float)" 5000
expect "campioni.csv: text cells" "$(cells campioni.csv string)" 5

convert risonanza.csv 59
# A row a point (200, and those added round the peak): f, three currents and the column of added points, numbers;
# the header's six texts; the errors' column empty at the defaults.
points=$(( $(wc -l < risonanza.csv) - 1 ))
expect "risonanza.csv: number cells" "$(cells risonanza.csv float)" $(( 5 * points ))
expect "risonanza.csv: text cells" "$(cells risonanza.csv string)" 6

# The same import of today's file: its decimal points make text of 3,993 of its 5,000 numbers (the rest are whole
# numbers, or misread), so the import above was Italian.
convert virgole.csv 44
expect "virgole.csv: text cells besides the header's five" $(( $(cells virgole.csv string) - 5 )) 3993
exit $fail
