#!/usr/bin/env bash
# make-fixture.sh DEST MANIFEST
# Builds the file tree every test server serves and a manifest of it. DEST must not exist yet; the
# random data is made once here, and the caller copies the tree into each server's root.
#
# The manifest is tab-separated, one entry per line after a "#" header, sorted bytewise by path:
#   path  type(f|d|l)  size  mtime(unix seconds)  link-target
# Sizes of folders are 0; a link's size is the length of its target, as servers list it.
set -euo pipefail

dest=$1
manifest=$2
[ ! -e "$dest" ] || { echo "make-fixture: $dest already exists" >&2; exit 1; }

mkdir -p "$dest"
cd "$dest"

mkdir -p dir1/sub bin text emptydir upload "目录 dir"
printf 'Hello from the Quillon test servers.\n' >hello.txt
: >empty.bin
printf 'deep inside\n' >dir1/sub/deep.txt
printf 'first level\n' >dir1/one.txt
printf '名称 with space: UTF-8 name, UTF-8 content ✓\n' >"名称 with space.txt"
printf '目录里的文件\n' >"目录 dir/文件.txt"
head -c 1048576 /dev/urandom >bin/random-1M.bin
head -c 1000 /dev/urandom >bin/random-1000.bin
# every byte value once: ASCII-mode conversions show up as a changed size or content
printf '%b' "$(printf '\\0%03o' {0..255})" >bin/all-bytes.bin
for i in $(seq 1 100); do printf 'line %03d of a plain text file\n' "$i"; done >text/lines-lf.txt
for i in $(seq 1 100); do printf 'line %03d of a DOS text file\r\n' "$i"; done >text/lines-crlf.txt
ln -s hello.txt link.txt
ln -s dir1 dir1-link
# older than six months, so Unix listings show the year instead of the time
printf 'an old file\n' >old.txt
touch -d '2020-03-04 05:06:00 UTC' old.txt

find . -type d -exec chmod 755 {} +
find . -type f -exec chmod 644 {} +

{
    printf '#path\ttype\tsize\tmtime\ttarget\n'
    find . -mindepth 1 -printf '%P\t%y\t%s\t%T@\t%l\n' |
        awk -F'\t' 'BEGIN { OFS = "\t" } { if ($2 == "d") $3 = 0; sub(/\..*/, "", $4); print }' |
        LC_ALL=C sort
} >"$manifest"
