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

t.done()
