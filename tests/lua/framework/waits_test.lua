-- Waits on the frame clock: sleeps, the next frame, and the time-outs of
-- waiting queues, promises and joins.
local t = require 'testing'
local testhost = require 'testhost'
local co = require 'Res/script/common/base/co'

-- Runs frames of `ms` milliseconds until `done()` holds; gives the clock.
local function until_done(done, ms, limit)
    for _ = 1, limit or 100000 do
        if done() then return base.clock() end
        testhost.frame(ms or 1)
    end
    error('never done')
end

t.case('sleep suspends for max(floor(ms), 1) milliseconds and returns the timer', function()
    local cases = {{0, 1}, {-5, 1}, {1.7, 1}, {1, 1}, {20, 20}, {250.9, 250}}
    for _, c in ipairs(cases) do
        local woke, returned
        local start = base.clock()
        co.async(function()
            returned = co.sleep(c[1])
            woke = base.clock()
        end)
        t.eq(woke, nil, 'sleep ' .. c[1] .. ' suspends')
        until_done(function() return woke end)
        t.eq(woke - start, c[2], 'sleep ' .. c[1])
        t.eq(type(returned), 'table', 'sleep ' .. c[1] .. ' returns the timer')
    end
end)

t.case('sleep_one_frame wakes at the end of the next frame, or the second from outside one', function()
    local frames = 0
    local woke = {}
    co.async(function() co.sleep_one_frame() woke.outside = frames end)
    base.wait(1, function()
        co.async(function() co.sleep_one_frame() woke.inside = frames end)
    end)
    for _ = 1, 3 do
        frames = frames + 1
        testhost.frame(1)
    end
    t.eq(woke, {outside = 2, inside = 2})
end)

t.case('async_next starts the function from the next-frame queue with every argument', function()
    local got
    co.async_next(function(...) got = table.pack(coroutine.isyieldable(), ...) end, nil, 2, nil)
    t.eq(got, nil)
    testhost.frame(1)
    t.eq(got, nil)
    testhost.frame(1)
    t.eq(got, {true, nil, 2, nil, n = 4})
end)

t.case('a waiting reader times out on the frame clock; 0 and negative wait 1 ms', function()
    for _, c in ipairs({{2000, 2000}, {0, 1}, {-3, 1}, {5.5, 5}}) do
        local q = base.event_queue()
        local got
        local start = base.clock()
        t.eq({q:pop(c[1], function(...) got = table.pack(...) end)}, {nil, 'empty'})
        local at = until_done(function() return got end, 1)
        t.eq({at - start, got}, {c[2], {nil, 'timeout', n = 2}}, 'time-out ' .. c[1])
        q:push('kept')
        t.eq({#q, q:pop()}, {1, 'kept', nil}, 'time-out ' .. c[1])
    end
end)

t.case('an answered reader is not called again by its time-out; blanks are skipped', function()
    local d = base.event_deque()
    local calls = {}
    d:pop(5, function(...) calls[#calls + 1] = {'a', ...} end)
    d:pop(10, function(...) calls[#calls + 1] = {'b', ...} end)
    d:pop(nil, function(...) calls[#calls + 1] = {'c', ...} end)
    local start = base.clock()
    d:push(1)
    until_done(function() return base.clock() - start >= 20 end, 1)
    t.eq(calls, {{'a', 1}, {'b', nil, 'timeout'}})
    d:push(2)
    t.eq(calls[3], {'c', 2})
end)

t.case('co_pop with a time-out returns timeout, and the next push is stored', function()
    local q = base.event_queue()
    local got
    co.async(function() got = table.pack(q:co_pop(30)) end)
    testhost.frame(29)
    t.eq(got, nil)
    testhost.frame(1)
    t.eq(got, {nil, 'timeout', n = 2})
    q:push('x')
    t.eq(#q, 1)
end)

t.case('a promise set at 2000 ms and tried again at 5000 keeps the first value', function()
    local p = base.promise()
    local got, at
    co.async(function()
        got = table.pack(p:co_get())
        at = base.clock()
    end)
    local start = base.clock()
    base.wait(2000, function() p:set('123') end)
    base.wait(5000, function() t.eq(p:try_set('456'), false) end)
    testhost.frame(6000)
    t.eq({at - start, got}, {2000, {'123', nil, n = 2}})
    t.eq({p:get()}, {'123', nil})
end)

t.case('a reader that timed out is not answered again; a new one gets the value', function()
    local p = base.promise()
    local answers = {}
    co.async(function()
        answers[#answers + 1] = table.pack(p:co_get(100))
        local ok, e = pcall(p.co_result, p, 50)
        answers[#answers + 1] = {ok, e.msg, e.class == Exception}
        answers[#answers + 1] = table.pack(p:co_get(100))
    end)
    testhost.frame(100)
    t.eq(answers, {{nil, 'timeout', n = 2}})
    testhost.frame(50)
    t.eq(#answers, 2)
    t.eq(answers[2], {false, 'timeout', true})
    p:set('late')
    t.eq(answers[3], {'late', nil, n = 2})
    testhost.frame(200)
    t.eq(#answers, 3)
end)

t.case('joins over ten promises finishing after 1 to 10 seconds, the eighth failing', function()
    local function workers()
        local list = {}
        for i = 1, 10 do
            list[i] = base.as_promise(function()
                co.sleep(i * 1000)
                if i == 8 then error('eighth failed', 0) end
                return i
            end)
        end
        return list
    end
    local cases = {
        {kind = 'all_finish', at = 10000, value = 10},
        {kind = 'any_finish', at = 1000, value = 1},
        {kind = nil, at = 8000, failed = 'eighth failed'},
    }
    for _, c in ipairs(cases) do
        local start = base.clock()
        local join = base.multi_promise(workers(), c.kind)
        local got, at
        co.async(function()
            got = table.pack(join:co_get())
            at = base.clock()
        end)
        until_done(function() return got end, 100)
        t.eq(at - start, c.at, tostring(c.kind))
        if c.failed then
            t.eq({got[1], got[2].msg, got[2].is_exception}, {nil, c.failed, true}, 'any_failed')
        else
            t.eq(got, {c.value, nil, n = 2}, c.kind)
        end
        testhost.frame(10000)
    end
end)

t.case('a join times out each of its promises from its construction', function()
    local slow, fast = base.promise(), base.promise()
    local join = base.multi_promise({slow, fast}, nil, 300)
    base.wait(100, function() fast:set('fast') end)
    testhost.frame(299)
    t.eq(join:ready(), false)
    testhost.frame(1)
    t.eq({join:get()}, {nil, 'timeout'})
    local all = base.multi_promise({base.promise()}, 'all_finish', 0)
    testhost.frame(1)
    t.eq({all:get()}, {nil, 'timeout'})
end)

t.case('native frames suspend on a timer: try, class constructors, operations, as_promise', function()
    require 'Res/script/common/base/class'
    local Sleeper = class('Sleeper')
    function Sleeper:ctor(ms) co.sleep(ms) self.made = base.clock() end
    local steps = {}
    local start = base.clock()
    co.async(function()
        local r = try({
            function() co.sleep(10) error('after sleeping', 0) end,
            catch = function(e) co.sleep(10) steps[#steps + 1] = e.msg end,
            finally = function() co.sleep(10) return FINALLY_RETURN, 'finally' end,
        })
        steps[#steps + 1] = {r, base.clock() - start}
        steps[#steps + 1] = Sleeper.new(5).made - start
        steps[#steps + 1] = {co.call(function(cb) co.sleep(5) cb('answered late') end)}
    end)
    local p = base.as_promise(function() co.sleep(50) return 'promised' end)
    testhost.frame(100)
    t.eq(steps, {'after sleeping', {'finally', 30}, 35, {'answered late'}})
    t.eq({p:get()}, {'promised', nil})
end)

t.done()
