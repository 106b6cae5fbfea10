-- Timers, the next-frame queue and the order of one frame, as scripts see
-- them through frames the host drives.
local t = require 'testing'
local testhost = require 'testhost'

local lines_since, errors_since = t.lines_since, t.errors_since

t.case('the frame clock steps whole milliseconds: 16.7 ms runs 1 to 17', function()
    local start = base.clock()
    local seen = {}
    local r = base.loop(1, function() seen[#seen + 1] = base.clock() - start end)
    testhost.frame(16.7)
    r:remove()
    t.eq(#seen, 17)
    t.eq(seen[1], 1)
    t.eq(seen[17], 17)
    t.eq(base.clock(), start + 17)
    t.eq(math.type(base.clock()), 'integer')
end)

t.case('periods: wait rounds down to at least 1, loop and timer refuse below 1', function()
    for _, case in ipairs({{0, 1}, {-5, 1}, {2.9, 2}, {7, 7}}) do
        t.eq(base.wait(case[1], function() end).timeout, case[2], 'wait ' .. case[1])
    end
    t.raises(function() base.loop(0.5, function() end) end, '循环计时器周期不能小于一帧')
    t.raises(function() base.timer(0, 2, function() end) end, '循环计时器周期不能小于一帧')
    t.raises(function() base.timer(0, 0, function() end) end, '循环计时器周期不能小于一帧')
    local l = base.loop(3.8, function() end)
    t.eq({l.timeout, l.timer_count, l.running, l.removed}, {3, nil, true, false})
    l:remove()
    t.eq(l.removed, true)
end)

t.case('wait 0 armed inside the timer pass runs in the same pass when time allows', function()
    local order = {}
    base.wait(1, function()
        order[#order + 1] = 'outer'
        base.wait(0, function() order[#order + 1] = 'inner' end)
    end)
    testhost.frame(2)
    t.eq(order, {'outer', 'inner'})
    base.wait(0, function() order[#order + 1] = 'outside' end)
    t.eq(#order, 2, 'made outside a frame, it waits for the next one')
    testhost.frame(1)
    t.eq(order[3], 'outside')
end)

t.case('timer counts: 3 runs then spent, 0 and absent repeat, 1 or less once', function()
    local function runs_of(count)
        local n = 0
        local tm = base.timer(5, count, function() n = n + 1 end)
        for _ = 1, 10 do testhost.frame(16) end
        local removed = tm.removed
        tm:remove()
        return n, removed
    end
    t.eq({runs_of(3)}, {3, true})
    t.eq({runs_of(1)}, {1, true})
    t.eq({runs_of(-4)}, {1, true})
    t.eq({runs_of(0)}, {32, false})
    t.eq({runs_of(nil)}, {32, false})
    local c = base.timer(5, 3, function() end)
    t.eq(c.timer_count, 3)
    testhost.frame(5)
    t.eq(c.timer_count, 2)
end)

t.case('pause and resume keep the milliseconds left; restart counts from now', function()
    local ran = 0
    local tm = base.wait(100, function() ran = ran + 1 end)
    local armed_at = tm.timeout_frame
    testhost.frame(30)
    tm:pause()
    t.eq({tm.pause_remaining, tm.running}, {70, false})
    testhost.frame(500)
    tm:resume()
    t.eq(tm.pause_remaining, nil)
    t.eq(tm.timeout_frame, base.clock() + 70)
    testhost.frame(69)
    t.eq(ran, 0)
    testhost.frame(1)
    t.eq({ran, tm.removed}, {1, true})
    local r = base.wait(50, function() ran = ran + 1 end)
    testhost.frame(40)
    r:restart()
    t.eq(r.timeout_frame, base.clock() + 50)
    t.truthy(armed_at < r.timeout_frame)
    r:remove()
end)

t.case('a timer that pauses a later one in the same millisecond keeps it from running', function()
    local order, third = {}, nil
    base.wait(5, function() order[#order + 1] = 1; third:pause() end)
    base.wait(5, function() order[#order + 1] = 2 end)
    third = base.wait(5, function() order[#order + 1] = 3 end)
    testhost.frame(5)
    t.eq(order, {1, 2})
    t.eq(third.pause_remaining, 5, 'paused in its own millisecond: the full period')
    third:resume()
    testhost.frame(4)
    t.eq(order, {1, 2})
    testhost.frame(1)
    t.eq(order, {1, 2, 3})
end)

t.case('a failing timer ends the pass; the next frame resumes behind it', function()
    local order = {}
    local bad = base.loop(3, function() order[#order + 1] = 'bad'; error('timer broke', 0) end)
    base.wait(3, function() order[#order + 1] = 'behind' end)
    base.wait(5, function() order[#order + 1] = 'later' end)
    local frame_event = 0
    local trg = base.game:event('游戏-更新', function() frame_event = frame_event + 1 end)
    local errors = errors_since(function() testhost.frame(10) end)
    t.eq(order, {'bad'})
    t.eq(frame_event, 1, 'the rest of the frame still runs')
    t.eq(#errors, 2)
    t.eq(errors[1], 'timer broke')
    t.eq({bad.removed, bad.running}, {true, false}, 'the failed timer counts as removed')
    bad:pause()
    bad:resume()
    t.eq(bad.running, false)
    testhost.frame(1)
    t.eq(order, {'bad', 'behind', 'later'})
    trg:remove()
end)

t.case('handles kept after their timers stopped waiting tell the same, across collections', function()
    local start = base.clock()
    local spent = base.wait(2, function() end)
    local counted = base.timer(3, 4, function() end)
    local paused = base.wait(10, function() end)
    local paused_removed = base.timer(10, 2, function() end)
    testhost.frame(3)
    paused:pause()
    paused_removed:pause()
    paused_removed:remove()
    counted:remove()
    testhost.frame(5)
    collectgarbage()
    for _, case in ipairs({
        {'spent', spent, {1, false, true, start + 2, nil}},
        {'counted, removed after one run', counted, {3, 'any', true, start + 6, nil}},
        {'paused', paused, {1, false, false, start + 10, 7}},
        {'paused and removed', paused_removed, {2, false, true, start + 10, 7}},
    }) do
        local tm = case[2]
        local running = case[3][2] == 'any' and 'any' or tm.running
        t.eq({tm.timer_count, running, tm.removed, tm.timeout_frame, tm.pause_remaining}, case[3], case[1])
        t.eq({tm.type, tostring(tm)}, {'timer', '[table:timer]'}, case[1])
    end
    local ran = false
    paused.on_timer = function() ran = true end
    paused:resume()
    paused_removed:resume()
    t.eq({paused.running, paused_removed.running}, {true, false})
    testhost.frame(6)
    t.eq(ran, false)
    testhost.frame(1)
    t.eq({ran, paused.removed, paused.timer_count}, {true, true, 1})
end)

t.case('timers the scripts no longer hold are collected once they stop waiting', function()
    local held = setmetatable({}, {__mode = 'k'})
    for i = 1, 20 do
        local tm = base.timer(i % 4 + 1, i % 3 + 1, function() end)
        held[tm] = true
        if i % 5 == 0 then tm:pause() end
        if i % 7 == 0 then tm:remove() end
    end
    testhost.frame(2)
    collectgarbage()
    t.truthy(next(held) ~= nil, 'waiting timers stay alive')
    testhost.frame(20)
    collectgarbage()
    collectgarbage()
    t.eq(next(held), nil)
end)

t.case('owner-listed timers and their sweeper', function()
    local owner = {}
    local a = base.uwait(owner, 5, function() end)
    local b = base.uloop(owner, 7, function() end)
    local c = base.utimer(owner, 3, 2, function() end)
    local sweeper = owner._timers[1]
    t.eq(#owner._timers, 4)
    t.eq({owner._timers[2], owner._timers[3], owner._timers[4]}, {a, b, c})
    t.eq({sweeper.timeout, sweeper.timer_count}, {10000, nil})
    testhost.frame(20)
    t.eq({a.removed, c.removed, b.removed}, {true, true, false})
    testhost.frame(10000)
    t.eq(owner._timers, {sweeper, b}, 'spent timers are swept')
    b:remove()
    testhost.frame(10000)
    t.eq(#owner._timers, 0, 'only the sweeper left: it removes itself')
    t.eq(sweeper.removed, true)
    base.uwait(owner, 1, function() end)
    t.eq(#owner._timers, 2, 'an empty list gets a new sweeper')
    t.truthy(owner._timers[1] ~= sweeper)
    t.raises(function() base.uloop({}, 0, function() end) end, '循环计时器周期不能小于一帧')
end)

-- Steps 200 frames of 1 ms; `case.write` runs with the timer from its
-- callback's run `case.run`, or from outside at `case.at` ms after making.
local function runs_after_write(case)
    local start, seen = base.clock(), {}
    local tm = case.make(function(self)
        seen[#seen + 1] = base.clock() - start
        if case.run == #seen then case.write(self) end
    end)
    for _ = 1, 200 do
        if case.at == base.clock() - start then case.write(tm) end
        testhost.frame(1)
    end
    local removed = tm.removed
    tm:remove()
    return seen, removed, tm
end

t.case('writing timeout, timer_count and removed changes the timer', function()
    local function every(first, step, last)
        local list = {}
        for ms = first, last, step do list[#list + 1] = ms end
        return list
    end
    local function loop10(cb) return base.loop(10, cb) end
    local function twice10(cb) return base.timer(10, 2, cb) end
    for _, case in ipairs({
        {'a period written in the callback holds from then on', make = loop10, run = 1,
         write = function(tm) tm.timeout = 50 end, runs = {10, 60, 110, 160}, removed = false, timeout = 50},
        {'a period written while armed keeps the due millisecond', make = loop10, at = 5,
         write = function(tm) tm.timeout = 30.9 end, runs = every(10, 30, 200), removed = false, timeout = 30},
        {'a period below 1 becomes 1', make = loop10, run = 1,
         write = function(tm) tm.timeout = -3 end, runs = every(10, 1, 200), removed = false, timeout = 1},
        {'removed written in the callback stops a loop', make = loop10, run = 2,
         write = function(tm) tm.removed = true end, runs = {10, 20}, removed = true},
        {'removed written while armed stops it', make = loop10, at = 25,
         write = function(tm) tm.removed = 1 end, runs = {10, 20}, removed = true},
        {'a false removed neither removes nor brings back', make = loop10, at = 15,
         write = function(tm) tm.removed = false; tm:remove(); tm.removed = false end, runs = {10}, removed = true},
        {'a count written in the callback extends a counted timer', make = twice10, run = 1,
         write = function(tm) tm.timer_count = 5 end, runs = every(10, 10, 50), removed = true, count = 1},
        {'a count written while armed sets the runs left', make = twice10, at = 15,
         write = function(tm) tm.timer_count = 3 end, runs = every(10, 10, 40), removed = true, count = 1},
        {'a nil count makes a counted timer repeat', make = twice10, run = 1,
         write = function(tm) tm.timer_count = nil end, runs = every(10, 10, 200), removed = false},
        {'a count on a loop makes it counted', make = loop10, run = 1,
         write = function(tm) tm.timer_count = 2 end, runs = {10, 20}, removed = true, count = 1},
        {'a count on a spent one-shot does not revive it', make = function(cb) return base.wait(10, cb) end,
         at = 30, write = function(tm) tm.timer_count = 4 end, runs = {10}, removed = true, count = 4},
    }) do
        local runs, removed, tm = runs_after_write(case)
        t.eq({runs, removed, tm.timer_count}, {case.runs, case.removed, case.count}, case[1])
        if case.timeout then t.eq(tm.timeout, case.timeout, case[1]) end
    end
end)

t.case('writes the timer refuses leave it as it was', function()
    local tm = base.timer(10, 3, function() end)
    local due = tm.timeout_frame
    for _, case in ipairs({
        {'timeout', 'soon', 'number expected'},
        {'timeout', nil, 'number expected'},
        {'timer_count', {}, 'number expected'},
        {'running', false, "'running' cannot be written"},
        {'timeout_frame', 1, "'timeout_frame' cannot be written"},
        {'pause_remaining', 5, "'pause_remaining' cannot be written"},
    }) do
        t.raises(function() tm[case[1]] = case[2] end, case[3])
        t.eq({rawget(tm, case[1]), tm.timeout, tm.timer_count, tm.running, tm.timeout_frame},
            {nil, 10, 3, true, due}, case[1])
    end
    tm.note = 'kept'
    t.eq(rawget(tm, 'note'), 'kept', 'other keys are stored in the record')
    tm:remove()
end)

-- The timer's handle key and value, as a script finds them by iterating.
local function handle_of(tm)
    for k, v in pairs(tm) do
        if type(k) == 'userdata' then return k, v end
    end
end

t.case('a record stripped of its handle raises, its timer runs on unharmed', function()
    local runs = 0
    local counted = base.timer(5, 4, function() runs = runs + 1 end)
    local paused = base.wait(5, function() runs = runs + 100 end)
    paused:pause()
    for _, tm in ipairs({counted, paused}) do
        for k in pairs(tm) do
            if type(k) == 'userdata' then rawset(tm, k, nil) end
        end
    end
    collectgarbage()
    collectgarbage()
    for _, op in ipairs({'remove', 'pause', 'resume', 'restart'}) do
        t.raises(function() counted[op](counted) end, 'timer expected')
        t.raises(function() paused[op](paused) end, 'timer expected')
    end
    t.raises(function() counted.removed = true end, 'timer expected')
    t.eq({counted.running, counted.timeout}, {nil, nil}, 'no timer behind the record any more')
    for _ = 1, 5 do
        testhost.frame(5)
        collectgarbage()
    end
    t.eq(runs, 4, 'the waiting timer still ran its count; the paused one stays paused')
end)

t.case('forged timer records raise and leave the real timer alone', function()
    local other = base.loop(7, function() end)
    local real = base.loop(5, function() end)
    local meta = getmetatable(real)
    local key, handle = handle_of(real)
    local _, other_handle = handle_of(other)
    t.eq(getmetatable(handle), false, 'the handle hides its metatable')
    local function forged(value) return setmetatable({[key] = value}, meta) end
    for _, case in ipairs({
        {'a copied handle', forged(handle)},
        {'the key as its own value', forged(key)},
        {'a stranger userdata', forged(io.stdout)},
        {'a number', forged(12345)},
        {'a handle put into another timer', 'swap'},
        {'not a table', 42},
    }) do
        local fake = case[2]
        if fake == 'swap' then
            fake = base.wait(50, function() end)
            rawset(fake, key, other_handle)
        end
        for _, op in ipairs({'remove', 'pause', 'resume', 'restart'}) do
            t.raises(function() real[op](fake) end, 'timer expected')
        end
        t.raises(function() meta.__newindex(fake, 'removed', true) end, 'timer expected')
        if type(fake) ~= 'table' then
            t.raises(function() meta.__newindex(fake, 'note', true) end, 'timer expected')
        end
        t.eq(meta.__index(fake, 'running'), nil, case[1])
    end
    t.eq({real.running, real.removed, other.running, other.removed}, {true, false, true, false})
    real:remove()
    other:remove()
end)

t.case('the sweeper keeps a timer that is still running', function()
    local owner = {}
    local shadowed = base.uloop(owner, 10, function() end)
    local extended = base.utimer(owner, 1000, 2, function() end)
    local stopped = base.uloop(owner, 10, function() end)
    local sweeper = owner._timers[1]
    rawset(shadowed, 'removed', true)
    testhost.frame(1000)
    extended.timer_count = 50
    stopped.removed = true
    testhost.frame(9000)
    t.eq(owner._timers, {sweeper, shadowed, extended}, 'only the removed one is swept')
    t.eq({getmetatable(shadowed).__index(shadowed, 'running'), extended.running}, {true, true})
    shadowed:remove()
    extended:remove()
    testhost.frame(10000)
    t.eq(#owner._timers, 0)
end)

t.case('next runs on the second pass; a failing one ends that pass', function()
    local order = {}
    base.next(function() order[#order + 1] = 'first' end)
    base.next(function() order[#order + 1] = 'second' end)
    testhost.frame(16)
    t.eq(order, {}, 'queued outside a frame: not in the first pass')
    testhost.frame(16)
    t.eq(order, {'first', 'second'})

    order = {}
    base.wait(1, function()
        base.next(function()
            order[#order + 1] = 'from timer'
            base.next(function() order[#order + 1] = 'nested' end)
        end)
    end)
    testhost.frame(16)
    t.eq(order, {})
    testhost.frame(16)
    t.eq(order, {'from timer'})
    testhost.frame(16)
    t.eq(order, {'from timer'})
    testhost.frame(16)
    t.eq(order, {'from timer', 'nested'})

    order = {}
    base.next(function() order[#order + 1] = 'a'; error('next broke', 0) end)
    base.next(function() order[#order + 1] = 'b' end)
    testhost.frame(16)
    local errors = errors_since(function() testhost.frame(16) end)
    t.eq(order, {'a'})
    t.eq(errors[1], 'next broke')
    testhost.frame(16)
    t.eq(order, {'a', 'b'}, 'counted one pass later')
end)

t.case('the order of one frame', function()
    local order = {}
    base.next(function() order[#order + 1] = 'next' end)
    local trg = base.game:event('游戏-更新', function(_, ms) order[#order + 1] = 'update ' .. ms end)
    local post = base.game:event('on_post_update', function(_, s) order[#order + 1] = 'post ' .. s end)
    game_events.on_ui_tick = function(ms) order[#order + 1] = 'ui ' .. ms end
    base.wait(1, function() order[#order + 1] = 'timer' end)
    order = {}
    testhost.frame(20)
    t.eq(order, {'timer', 'update 20.0', 'ui 20.0', 'post 0.02'})
    order = {}
    testhost.frame(25)
    t.eq(order, {'update 25.0', 'ui 25.0', 'next', 'post 0.025'})
    game_events.on_ui_tick = nil
    order = {}
    game_events.on_post_update(7)
    t.eq(order, {'post 7'}, 'the elapsed time is handed on unchanged')
    trg:remove()
    post:remove()
end)

t.case('a slow timer pass prints a warning with its duration', function()
    local slow = base.wait(1, function() testhost.advance(150) end)
    local lines = lines_since(function() testhost.frame(16) end)
    t.eq(lines, {{level = 'print', text = '调用定时器耗时过高 : 150.000000 ms'}})
    base.set_timer_warning(200)
    base.wait(1, function() testhost.advance(150) end)
    t.eq(lines_since(function() testhost.frame(16) end), {})
    base.set_timer_warning(100)
    t.eq(slow.removed, true)
end)

t.case('timer_info hands out the waiting timers and the latest 1024 frame durations', function()
    local tm = base.wait(1000, function() end)
    local info = base.timer_info()
    t.truthy(info.timer[tm.timeout_frame][1] == tm, 'the table maps due millisecond to list')
    -- Frame n takes n/64 ms of processor time, so each entry names its frame.
    local n = 0
    local busy = base.game:event('游戏-更新', function()
        n = n + 1
        testhost.advance(n / 64)
    end)
    for _ = 1, 1500 do testhost.frame(1) end
    busy:remove()
    local clocks = base.timer_info().clocks
    t.eq(#clocks, 1024, 'the record keeps the latest 1024 frames')
    for i = 1, #clocks do  -- oldest first, ending with the latest frame
        local frame = math.floor(clocks[i] * 64000 + 0.5)
        if frame ~= 1500 - 1024 + i then t.eq(frame, 1500 - 1024 + i, 'entry ' .. i) end
    end
    t.truthy(clocks.finish > clocks.start)
    tm:remove()
end)

t.case('text forms and the server clock', function()
    local tm = base.wait(1, function() end)
    t.eq({tostring(tm), tm.type}, {'[table:timer]', 'timer'})
    t.eq(tm.stack_info, nil, 'no place of making without inner')
    t.eq(select('#', game_events.on_server_clock(123)), 0)
end)

t.done()
