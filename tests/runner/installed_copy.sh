#!/bin/sh
# An installed copy of the client runs from any folder, finds its own
# scripts, keeps its files in the user's data folder and makes nothing in
# the folder it runs in.
# usage: installed_copy.sh BUILD_DIR
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" > /dev/null
mkdir "$work/here" "$work/home"
cd "$work/here"
client() { env -u XDG_DATA_HOME HOME="$work/home" "$work/prefix/bin/client" "$@"; }
fail() { echo "installed_copy: $*" >&2; exit 1; }

client --kind game --frames 70 > "$work/out" || fail "the sample map failed: $(cat "$work/out")"
grep -q 'one second of frame time more: 1' "$work/out" || fail "the sample map did not run"
[ -d "$work/home/.local/share/client" ] || fail "no file root in the user's data folder"

client --arg test=controls --dump-controls "$work/tree.json" > /dev/null || fail "the scene failed"
grep -q '"id":"bar"' "$work/tree.json" || fail "the scene built no controls"

status=0
client --arg test=nope 2> "$work/err" > /dev/null || status=$?
[ "$status" -eq 2 ] || fail "a missing scene gave status $status"
grep -q "there are: .*controls" "$work/err" || fail "a missing scene: $(cat "$work/err")"

[ -z "$(ls -A "$work/here")" ] || fail "made in the current folder: $(ls -A "$work/here")"
