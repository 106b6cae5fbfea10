-- The millisecond stopwatch over the host's system clock.
local t = require 'testing'
local testhost = require 'testhost'
local profiler = require 'Res/script/common/base/profiler'

t.case('a new stopwatch has used nothing and is not finished', function()
    local w = profiler.new()
    t.eq({w.used, w.last, w.finished}, {0, 0, false})
    t.eq(w:get_used(), 0)
end)

t.case('start, finish, finish adds the running time once', function()
    local w = profiler.new()
    w:start()
    testhost.advance(30)
    t.eq(w:get_elapse(), 30)
    w:finish()
    testhost.advance(50)
    w:finish()
    t.eq(w:get_used(), 30)
    t.eq(w.last, 0)
    w:start()
    testhost.advance(5)
    w:finish()
    t.eq(w:get_used(), 35)
end)

t.case('finish without a start adds nothing', function()
    local w = profiler.new()
    testhost.advance(10)
    w:finish()
    t.eq(w:get_used(), 0)
    t.eq(w.finished, true)
end)

t.case('reset clears the time and starts again', function()
    local w = profiler.new()
    w:start()
    testhost.advance(20)
    w:finish()
    w:reset()
    t.eq(w:get_used(), 0)
    t.eq(w.finished, false)
    testhost.advance(7)
    w:finish()
    t.eq(w:get_used(), 7)
end)

t.case('fields a script wrote out of range are held within range', function()
    local probe = profiler.new()
    probe:start()
    local now, limit = probe.last, 1 << 53
    for _, case in ipairs({
        {'the lowest integer as the start', {last = math.mininteger},
         elapse = now + limit, used = limit},
        {'the highest integer as the time used', {used = math.maxinteger, last = 1},
         elapse = now - 1, used = limit},
        {'huge numbers', {used = 1e300, last = -1e300}, elapse = now + limit, used = limit},
        {'not a number', {used = 0 / 0, last = 0 / 0}, elapse = now, used = 0},
        {'not numbers at all', {used = 'much', last = {}}, elapse = now, used = 0},
    }) do
        local w = profiler.new()
        for k, v in pairs(case[2]) do w[k] = v end
        local elapse = w:get_elapse()
        w:finish()
        t.eq({elapse, w:get_used()}, {case.elapse, case.used}, case[1])
    end
end)

t.done()
