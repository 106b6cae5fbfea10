#!/bin/sh
# The declarative component suite, run as the client runs it: every listed
# module logs its begin line and then its end line, nothing fails and the
# run exits 0. Then a copy with one assertion forced false: the failure is
# printed and logged at info and at error level, the runner's error frame
# follows with its traceback, the run exits 1, and the next module still
# runs through.
# usage: component_suite.sh BUILD_DIR
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
suite="$build/share/client/scripts/Res/script/test/new_gui_custom_component"
modules="general_usage extend part simple_panel template event prop move_ctrl compatibility lua_prototype dynamic_ctrl"
fail() { echo "component_suite: $*" >&2; exit 1; }
run() { "$build/bin/client" --root "$work/root" --kind app --frames 300 "$1" > "$work/out" 2> "$work/err"; }
frame() { printf -- '--------------  [%s]: %s  -------------' "$1" "$2"; }
# The line number of the first printed line that is exactly $1, or 0.
line_of() { awk -v want="$1" '$0 == want { print NR; found = 1; exit } END { if (!found) print 0 }' "$work/out"; }

mkdir "$work/root"
run "$suite/main.lua" || fail "the suite exited $?: $(cat "$work/err")"
previous=0
for name in $modules; do
    begin=$(line_of "$(frame 'Begin Test' "$name")")
    end=$(line_of "$(frame 'End Test' "$name")")
    [ "$begin" -gt "$previous" ] || fail "$name: no begin line after the module before it"
    [ "$end" -gt "$begin" ] || fail "$name: no end line after its begin line"
    previous=$end
done
! grep -q '\[Check Failed\]' "$work/out" || fail "a check failed: $(grep '\[Check Failed\]' "$work/out")"
! grep -q '\[Error\]' "$work/out" || fail "a module raised: $(grep '\[Error\]' "$work/out")"
grep -q '^\[info\] \[Check\]: 测试触发自定义事件$' "$work/out" || fail "no check line of the event module"

# One assertion of the event module forced false.
cp -r "$suite" "$work/suite"
sed -i 's/check(check_count == 2,/check(check_count == 99,/' "$work/suite/event.lua"
grep -q 'check_count == 99' "$work/suite/event.lua" || fail "the assertion to force is not there"
status=0
run "$work/suite/main.lua" || status=$?
[ "$status" -eq 1 ] || fail "a failed check gave status $status"
failed='[Check Failed]: 测试触发自定义事件'
printed=$(line_of "$failed")
info=$(line_of "[info] $failed")
error=$(line_of "[error] $failed")
frame_line=$(line_of "$(frame 'Error' event)")
[ "$printed" -gt 0 ] && [ "$info" -gt "$printed" ] && [ "$error" -gt "$info" ] ||
    fail "the failure is not printed, then logged at info and error level: $(cat "$work/out")"
[ "$frame_line" -gt "$error" ] || fail "no error frame after the failure"
[ "$(line_of "[error] $(frame 'Error' event)")" -gt "$frame_line" ] || fail "the error frame is not logged at error level"
sed -n "${error},${frame_line}p" "$work/out" | grep -q 'event.lua:[0-9]*: in main chunk' ||
    fail "the traceback does not reach the failing line"
[ "$(line_of "$(frame 'End Test' event)")" -eq 0 ] || fail "the failed module logged its end line"
[ "$(line_of "$(frame 'Begin Test' prop)")" -gt "$frame_line" ] || fail "the next module did not begin"
[ "$(line_of "$(frame 'End Test' prop)")" -gt "$frame_line" ] || fail "the next module did not run through"
