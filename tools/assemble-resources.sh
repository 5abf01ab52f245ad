#!/usr/bin/env bash
# Assembles the Resources folder the program reads from the repository's data folder:
#   - copies every file of SOURCE (but its CMakeLists.txt), then of each --extra folder (generated data);
#   - draws the GUI, title and cursor textures and the spinner sheet into their groups (make-textures.py,
#     make-sprite-sheet.py);
#   - writes each --lzo file in the "qenlzo" compressed form (the qenlzo tool);
#   - packs each --group folder into a ZIP archive with the archive password, named as the folder;
#   - installs the password file beside Resources, readable only by its owner.
# usage: assemble-resources.sh SOURCE OUT QENLZO PASSWORD_FILE PASSWORD_OUT [--group G]... [--lzo F]... [--extra D]...
set -euo pipefail
if [ $# -lt 5 ]; then
  echo "usage: $0 SOURCE OUT QENLZO PASSWORD_FILE PASSWORD_OUT [--group G]... [--lzo F]... [--extra D]..." >&2
  exit 2
fi
source=$1 out=$2 qenlzo=$3 password_file=$4 password_out=$5
shift 5
groups=() lzo_files=() extra_folders=()
while [ $# -gt 0 ]; do
  case $1 in
    --group) groups+=("$2"); shift 2 ;;
    --lzo) lzo_files+=("$2"); shift 2 ;;
    --extra) extra_folders+=("$2"); shift 2 ;;
    *) echo "$0: unknown argument $1" >&2; exit 2 ;;
  esac
done
tools=$(dirname "$(realpath "$0")")
password=$(head -n 1 "$password_file")
if [ -z "$password" ]; then
  echo "$password_file: empty archive password" >&2
  exit 1
fi

mkdir -p "$(dirname "$out")"
stage=$(mktemp -d "$out.stage.XXXXXX")
work=$(mktemp -d)
trap 'rm -rf "$stage" "$work"' EXIT

cp -a "$source/." "$stage/"
rm -f "$stage/CMakeLists.txt"
for folder in "${extra_folders[@]}"; do
  cp -a "$folder/." "$stage/"
done

python3 "$tools/make-textures.py" "$work/textures"
mkdir -p "$stage/data/share/image/gui" "$stage/data/share/image/title"
cp "$work/textures/gui/"*.png "$stage/data/share/image/gui/"
cp "$work/textures/title/"*.png "$stage/data/share/image/title/"
cp "$work/textures/other/"*.png "$stage/data/share/main/other/"
python3 "$tools/make-sprite-sheet.py" "$stage/data/share/image/gui/spinner.png"

for file in "${lzo_files[@]}"; do
  "$qenlzo" "$stage/$file" "$work/packed"
  mv "$work/packed" "$stage/$file"
done

for group in "${groups[@]}"; do
  # Entries are the group's own paths; no directory entries, no extra attributes.
  (cd "$stage/$group" && zip -q -X -D -r -P "$password" "$work/group.zip" .)
  rm -rf "${stage:?}/$group"
  mv "$work/group.zip" "$stage/$group"
done

rm -rf "$out"
mv "$stage" "$out"
chmod 755 "$out"
install -m 600 "$password_file" "$password_out"
