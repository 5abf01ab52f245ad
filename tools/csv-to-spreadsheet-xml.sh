#!/usr/bin/env bash
# csv-to-spreadsheet-xml.sh IN.csv OUT.xml
# Saves a UTF-8, comma-separated table as an "XML Spreadsheet 2003" workbook through LibreOffice Calc
# (Debian: libreoffice-calc-nogui). The outputs are committed; the build does not run this.
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 IN.csv OUT.xml" >&2
  exit 2
fi
in=$(realpath "$1")
out=$(realpath -m "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$in" "$work/table.csv"
# A private profile, so a running office or the user's settings play no part.
HOME="$work" libreoffice --headless -env:UserInstallation="file://$work/profile" \
  --infilter="CSV:44,34,76,1" --convert-to 'xml:MS Excel 2003 XML' --outdir "$work" "$work/table.csv" >/dev/null
mv "$work/table.xml" "$out"
