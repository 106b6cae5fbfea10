#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (installing it when missing) and
# runs each for a bounded time: the JSON reader, the MessagePack unpacker,
# the archive reader, the patch applier, the entrance address, the
# developer tools' typed input (the console line, the test id), the
# package service's update rows with the folders built from them, the
# runner's input and host-settings files, and the LNI text parser with the
# formula compiler, the text pattern check, the first-run extractor's
# archive entry names, and the skill text formatter's number formats.
#   tools/fuzz.sh [SECONDS]      (each target; default 60)
set -euo pipefail
seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
if ! command -v clang++ >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq clang
fi
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCLIENT_FUZZ=ON -DCLIENT_BENCH=OFF >/dev/null
cmake --build "$build" --target json_reader_fuzz msgpack_unpack_fuzz archive_scan_fuzz patch_apply_fuzz \
  ip_address_fuzz typed_line_fuzz package_rows_fuzz runner_files_fuzz lni_text_fuzz \
  pattern_check_fuzz package_cache_fuzz control_description_fuzz custom_format_fuzz
corpus="$build/corpus/json_reader"
mkdir -p "$corpus"
printf '%s' '{"a":[1,2.5,-3e2,"x\\u00e9\\n",true,false,null],"b":{}}' >"$corpus/seed-object"
printf '%s' '[1,null,3' >"$corpus/seed-open-array"
printf '%s' '[[[[[[[[[[{"k" : [ ]}]]]]]]]]]]' >"$corpus/seed-nested"
"$build/bin/json_reader_fuzz" -max_total_time="$seconds" -max_len=4096 "$corpus"

corpus="$build/corpus/msgpack_unpack"
mkdir -p "$corpus"
# {"type": "k", "args": [1, 2.5, true, nil, "x"]}
printf '\x82\xa4type\xa1k\xa4args\x95\x01\xcb\x40\x04\x00\x00\x00\x00\x00\x00\xc3\xc0\xa1x' \
  >"$corpus/seed-record"
printf '\xdd\xff\xff\xff\xff' >"$corpus/seed-forged-length"
"$build/bin/msgpack_unpack_fuzz" -max_total_time="$seconds" -max_len=4096 "$corpus"

corpus="$build/corpus/archive_scan"
mkdir -p "$corpus"
cp "$root/fuzz/seeds/archive.zip" "$root/fuzz/seeds/archive.7z" "$root/tests/fixtures/archive/"* "$corpus/"
# libarchive's readers ask for as much memory as a forged header claims: the
# target holds its process to the reader's memory bound, so such an ask is
# refused (the allocator answers with nothing) and the read fails cleanly;
# a small quarantine keeps the sanitizer's own holding inside that bound.
ASAN_OPTIONS=allocator_may_return_null=1:quarantine_size_mb=32 "$build/bin/archive_scan_fuzz" \
  -max_total_time="$seconds" -max_len=8192 -artifact_prefix="$build/" "$corpus"

corpus="$build/corpus/patch_apply"
mkdir -p "$corpus"
# A length byte, the old file, then the patch: the test fixture's patch over
# an empty old file, and over three old bytes.
{ printf '\x00'; cat "$root/tests/fixtures/patch/old-new.patch"; } >"$corpus/seed-empty-old"
{ printf '\x03abc'; cat "$root/tests/fixtures/patch/old-new.patch"; } >"$corpus/seed-short-old"
"$build/bin/patch_apply_fuzz" -max_total_time="$seconds" -max_len=4096 "$corpus"

corpus="$build/corpus/ip_address"
mkdir -p "$corpus"
printf 'Update/entrance.example/Res' >"$corpus/seed-environment"
printf 'Update/x/Res\0../../home' >"$corpus/seed-server"
"$build/bin/ip_address_fuzz" -max_total_time="$seconds" -max_len=256 "$corpus"

corpus="$build/corpus/typed_line"
mkdir -p "$corpus"
printf '%s' "set_logic_view 1280 720" >"$corpus/seed-command"
printf '%s' "  lead my_map_20261231142500-extra" >"$corpus/seed-test-id"
"$build/bin/typed_line_fuzz" -max_total_time="$seconds" -max_len=4096 "$corpus"

corpus="$build/corpus/package_rows"
mkdir -p "$corpus"
printf 'v1\r\nbuf\r\n{"name":"appui"}\r\n\r\nafter' >"$corpus/seed-body"
printf 'Res/maps\0appui' >"$corpus/seed-folders"
printf 'Res/../..\0..' >"$corpus/seed-climbing"
"$build/bin/package_rows_fuzz" -max_total_time="$seconds" -max_len=1024 "$corpus"

corpus="$build/corpus/runner_files"
mkdir -p "$corpus"
printf '# input\n0 move 1 2\n250ms key_down Num 0\n3 click 10 10 1\n3 type hi there\n' >"$corpus/seed-input"
printf '%s' '{"screen": {"width": 800}, "lobby": {"login_codes": [1, 0], "entrance": [{"at_ms": 5, "drop": true}]}}' \
  >"$corpus/seed-settings"
"$build/bin/runner_files_fuzz" -max_total_time="$seconds" -max_len=4096 "$corpus"

corpus="$build/corpus/lni_text"
mkdir -p "$corpus"
printf '%s' "[enum]
FIRE = 'fire'
[default]
kind = FIRE
[root]
'name'='it\\'s'
'inner'={
'x'=1.5,
'deep'={1, -2, true, inf},
},
" >"$corpus/seed-record"
printf '%s' "[a]
x = {1, {2, {3" >"$corpus/seed-open-table"
printf '%s' "[a]
computed = 'dmg = [10, 30] * _l + \\'攻击\\''" >"$corpus/seed-formula"
"$build/bin/lni_text_fuzz" -max_total_time="$seconds" -max_len=4096 "$corpus"

corpus="$build/corpus/pattern_check"
mkdir -p "$corpus"
printf '%s' '^[%a_](%w+)%1%bxy%f[%d]$' >"$corpus/seed-pattern"
printf '%s' '[^%]]*(()a)' >"$corpus/seed-set"
"$build/bin/pattern_check_fuzz" -max_total_time="$seconds" -max_len=64 "$corpus"

corpus="$build/corpus/package_cache"
mkdir -p "$corpus"
printf '%s' $'\x081.2.3.41.2.3.4/cache/maps/lobby/12.zip\npre/1.2.3.4/cache/maps/Lobby/7.zip.bak\nreadme' \
  >"$corpus/seed-entries"
"$build/bin/package_cache_fuzz" -max_total_time="$seconds" -max_len=1024 "$corpus"

corpus="$build/corpus/control_description"
mkdir -p "$corpus"
printf '%s' '{"id": "a", "type": "panel", "layout": {"position": [1, 2]}, "children": [{"id": "b"}]}' >"$corpus/seed-tree"
printf '%s' '{"id": "a", "children": [[[[{"id": 1}]]]]}' >"$corpus/seed-nested"
"$build/bin/control_description_fuzz" -max_total_time="$seconds" -max_len=4096 "$corpus"

corpus="$build/corpus/custom_format"
mkdir -p "$corpus"
printf '\0\0\0\0\0\0\4\100%s' '05.2f' >"$corpus/seed-real"
printf '\7\0\0\0\0\0\0\0%s' 'x' >"$corpus/seed-whole"
"$build/bin/custom_format_fuzz" -max_total_time="$seconds" -max_len=64 "$corpus"
