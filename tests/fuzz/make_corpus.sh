#!/usr/bin/env bash
# Writes the fuzz targets' seed corpora, tests/fuzz/corpus/<target>/, from
# the cases below; the files are committed, this says how they were made.
# Databases come from make_users, so BUILD must hold it (make build).
# Each target's input layout is described at the top of its .cc.
#   tests/fuzz/make_corpus.sh [BUILD]
set -euo pipefail
cd "$(dirname "$0")"
build=$(cd "../../${1:-build}" && pwd)
corpus=corpus
rm -rf "$corpus"
mkdir -p "$corpus"/{text_reader,config_file,colour_file,user_scan,display_file,terminal_view}_fuzz

# put FILE FORMAT...: the bytes of printf's escapes (\xNN) in FILE.
put() {
  local file=$1
  shift
  printf "$@" >"$file"
}
# A two-byte little-endian number, and a part with its two-byte length.
u16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8)))"; }
part() { u16 "$(wc -c <"$1")"; cat "$1"; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# ---- text_reader_fuzz: k, k script bytes, the file ----
# Script bytes: 0xFC a line of 255, 0x04 a line of 5, 0x01 a skip, 0x02 a
# number, 0x03 an end test.
t=$corpus/text_reader_fuzz
put $t/lines '\x06\xfc\x01\x04\x01\x02\x03first line\r\nsecond\r\n  -42 rest\r\n'
put $t/numbers '\x06\x02\x02\x02\x02\x02\x02 30\r\n$1E\r\n-5 \r\n+7\r\n70000\r\n$7FFFFFFF'
put $t/number_limits '\x03\x02\x02\x02-2147483648 $7fffffff 2147483648'
put $t/malformed_number '\x01\x02\r\n\r\n30days\r\n'
put $t/ctrl_z '\x03\xfc\x01\x03ab\x1a''cd\r\n'
{ printf '\x00a\nb\r\rc\n\r\n'; head -c 300 /dev/zero | tr '\0' 'x'; printf '\r\nnext'; } >$t/long_line

# ---- config_file_fuzz: GREET.CFG ----
t=$corpus/config_file_fuzz
cp ../../examples/demo/GREET.CFG $t/demo
put $t/normalised 'Sysop\r\n  Title One \t\r\nBoard\r\nc:\\bbs  \r\nnew users.bbs \r\n$1E days\r\n2 \r\n1\t\r\n\t centred \t\r\nnot read\r\n'
put $t/number_on_next_line 'a\r\nb\r\nc\r\nd\r\ne\r\n\r\n  -5\r\n1\r\n2\r\nlast\r\n'
put $t/line_feeds_only 'one\ntwo\nthree\n7\n1\n'
put $t/malformed_number 's\r\nt\r\nb\r\n.\r\nOUT.BBS\r\n30days\r\n1\r\n1\r\nt2\r\n'
put $t/ctrl_z 's\r\nt\r\nb\r\n.\r\nOUT\x1a.BBS\r\n7\r\n'

# ---- colour_file_fuzz: COLORS.CFG ----
t=$corpus/colour_file_fuzz
cp ../../examples/demo/COLORS.CFG $t/demo
put $t/three_lines '@0E@  \r\nlower\r\n@0A@'
put $t/line_ends '\r\r\n\n@09@\n\r\n@0D@\r\n@0C@\r\n8th\r\n'
{ head -c 300 /dev/zero | tr '\0' 'c'; printf '\r\nnext\r\n\x1a@0E@\r\n'; } >$t/long_line

# ---- user_scan_fuzz: today, GREET.CFG, COLORS.CFG, ALLUSERS.DAT ----
# config DAYS CALLER ORIGIN: a GREET.CFG with those three values.
config() { printf 'Sysop\r\nTitle\r\nBoard\r\n.\r\nOUT.BBS\r\n%s\r\n%s\r\n%s\r\nTitle 2\r\n' "$@"; }
# scan NAME TODAY CONFIG-FILE COLOURS-FILE USER-LINE...
scan() {
  local name=$1 today=$2 cfg=$3 colours=$4
  shift 4
  "$build/make_users" "$tmp/users" "$@"
  { u16 "$today"; part "$cfg"; part "$colours"; cat "$tmp/users"; } >$corpus/user_scan_fuzz/$name
}
: >"$tmp/no_colours"
cp ../../examples/demo/COLORS.CFG "$tmp/colours"
config 400 1 1 >"$tmp/cfg"
scan worked_line 45359 "$tmp/cfg" "$tmp/no_colours" 'Sysop|Here|Xx|||=0' 'Pat Sample|Lakeview|Ny|||=45000'
config 7 2 2 >"$tmp/cfg"
scan window_edges 45359 "$tmp/cfg" "$tmp/colours" - 'Seven|C|S|alt one|H7|=45352' \
  'Eight|C|S|alt two|H8|=45351' 'Today|C|S|||=45359' 'Tomorrow|C|S|||=45360' 'Blank|C|S||   |=45358'
config 30 1 1 >"$tmp/cfg"
scan odd_fields 45359 "$tmp/cfg" "$tmp/colours" - \
  '  \x09A caller name long 123|abcdefghijklmnopqrstuvwxyz1234|st|||=45359' \
  'Line\x0d\x0aEnd|\x0d|\x0a\x1a|||=45350' '|||||=45340'
printf 'partial record' >>$corpus/user_scan_fuzz/odd_fields
config -5 1 1 >"$tmp/cfg"
scan negative_window 45359 "$tmp/cfg" "$tmp/no_colours" - 'Today|C|S|||=45359'
config 32767 3 01 >"$tmp/cfg"
scan widest_window 65535 "$tmp/cfg" "$tmp/colours" - 'Never|C|S|||=0' 'Old|C|S|||=32768' 'Last|C|S|||=65535'
config 7 1 1 >"$tmp/cfg"
scan one_record 45359 "$tmp/cfg" "$tmp/no_colours" 'Only|C|S|||=45359'

# ---- display_file_fuzz: name choice, title 1, title 2, QMDATA.DAT ----
# Names: 0 OUT.BBS, 1 .\OUT.BBS, 2 QMDATA.DAT, 3 .\QMDATA.DAT, 4 the user
# database, 5 a directory, 6 a missing directory.
# display NAME CHOICE TITLE1 TITLE2 (QMDATA.DAT on standard input)
display() {
  printf '%s' "$3" >"$tmp/t1"
  printf '%s' "$4" >"$tmp/t2"
  { u16 "$2"; part "$tmp/t1"; part "$tmp/t2"; cat; } >$corpus/display_file_fuzz/$1
}
list='@0E@  Pat                  @09@ From @0B@LAKEVIEW, NY         @09@ First Called @09@on @0A@03/10/24    \r\n\r\n@0D@               There Have Been 1 New Callers In The Last 7 Days\r\n'
printf "$list" | display one_caller 0 'New Callers' 'Welcome aboard'
printf '' | display empty 1 '' ''
{ head -c 300 /dev/zero | tr '\0' 'x'; printf '\r\nnext\r\nab\x1a''cd\r\n'; } |
  display long_line_and_ctrl_z 0 "$(head -c 300 /dev/zero | tr '\0' 't')" '  ab  '
printf 'a\nb\r\rc\r\nlast without end' | display line_ends 0 'abc' 'ab'
printf "$list" | display names_the_list 2 'T' 'T'
printf "$list" | display names_the_database 4 'T' 'T'
printf "$list" | display missing_directory 6 'T' 'T'

# ---- terminal_view_fuzz: columns, rows, flags, then changes ----
# Flags: 1 UTF-8, 2 columns + 256, 4 rows + 256, 8 no size at all.
byte() { printf "\\x$(printf %02x $(($1 & 255)))"; }
# bios FUNCTION AL BX CX DX; the function by its place in the target's
# table: 0 set mode, 1 cursor shape, 2 cursor place, 4 page, 6 write cells,
# 7 teletype.
bios() { printf '\x00'; byte $1; byte $2; u16 $3; u16 $4; u16 $5; }
# cells TOLD SEGMENT-BIT OFFSET ATTRIBUTE CHARACTERS (1 to 32, as escapes)
cells() {
  local chars
  chars=$(printf "$5" | wc -c)
  byte $((2 - $1)); byte $2; u16 $3; byte $4; byte $((chars - 1)); printf "$5"
}
open_batch() { printf '\x03'; }
close_batch() { printf '\x04'; }
refresh() { printf '\x05'; }
t=$corpus/terminal_view_fuzz
{ printf '\x50\x19\x01'; bios 6 0x41 0x001E 10 0; bios 2 0 0 0 0x0C05; bios 7 0x48 0 0 0
  bios 1 0 0 0x2607 0; bios 2 0 0 0 0x184F; bios 7 0x5A 0 0 0; refresh; } >$t/cells_and_cursor
{ printf '\x28\x19\x00'; bios 0 1 0 0 0; cells 1 1 0xA0 0x4F '\xc9\xcd\xbb'; bios 0 3 0 0 0
  bios 0 0x83 0 0 0; bios 0 7 0 0 0; } >$t/mode_changes
{ printf '\x01\x01\x01'; cells 1 1 0 0x70 '\xb0\xb1\xb2'; bios 7 0xDB 0 0 0; refresh; } >$t/one_cell
{ printf '\x2c\x2c\x07'; bios 6 0x41 0x00CE 0x7FFE 0; bios 2 0 0 0 0xFFFF; } >$t/huge_terminal
{ printf '\x00\x00\x09'; open_batch; cells 1 1 0 0x4E 'hi'; open_batch; cells 0 1 0x10 0x2F '!'
  close_batch; refresh; close_batch; } >$t/batches_and_untold
{ printf '\x50\x19\x00'; bios 0 7 0 0 0; cells 1 0 0xA0 0x70 'MONO!'; bios 6 0x2A 0x0007 80 0
  bios 4 2 0 0 0; } >$t/monochrome

echo "corpora: $(find "$corpus" -type f | wc -l) files"
