-- Waiting functions over callback-style operations, and starting coroutines.
local t = require 'testing'
local co = require 'Res/script/common/base/co'

-- An operation that keeps its callback for the test to call later.
local pending
local function later(...)
    local n = select('#', ...)
    pending = select(n, ...)
end

t.case('early answers return at once, with every position and the count', function()
    local cases = {
        {values = {n = 0}},
        {values = {1, 2, 3, n = 3}},
        {values = {nil, 'b', nil, n = 3}},
        {values = {false, nil, n = 2}},
    }
    for i, c in ipairs(cases) do
        local got, steps = nil, {}
        local answer = co.wrap(function(cb)
            cb(table.unpack(c.values, 1, c.values.n))
            cb('second call is ignored')
            steps[#steps + 1] = 'operation returned'
        end)
        co.async(function()
            got = table.pack(answer())
            steps[#steps + 1] = 'answered'
        end)
        steps[#steps + 1] = 'async returned'
        t.eq(got, c.values, 'case ' .. i)
        t.eq(steps, {'operation returned', 'answered', 'async returned'}, 'case ' .. i)
    end
end)

t.case('the callback lands right after the arguments given, absent ones included', function()
    local seen
    local op = function(a, b, c, cb) seen = {a, b, c, type(cb)} cb(a, c) end
    local got
    co.async(function() got = table.pack(co.call(op, 1, nil, 3)) end)
    t.eq(seen, {1, nil, 3, 'function'})
    t.eq(got, {1, 3, n = 2})
    co.async(function() got = table.pack(co.wrap(op)(nil, nil, nil)) end)
    t.eq(got, {n = 2})
end)

t.case('a later answer resumes the coroutine inside the callback', function()
    local steps = {}
    co.async(function()
        local a, b, c = co.call(later, 'x')
        steps[#steps + 1] = {a, b, c}
        local d = co.call(later)
        steps[#steps + 1] = d
    end)
    t.eq(steps, {})
    local first = pending
    first(1, nil, 3)
    t.eq(steps, {{1, nil, 3}})
    first('ignored')
    t.eq(#steps, 1)
    pending('done')
    t.eq(steps, {{1, nil, 3}, 'done'})
end)

t.case('outside a coroutine the operation is not called', function()
    local called = false
    local op = function() called = true end
    for _, f in ipairs({co.wrap(op), function() co.call(op) end,
                        function() co.sleep(10) end, co.sleep_one_frame}) do
        t.raises(f, 'cannot wrap coroutine by main thread!!!')
    end
    t.eq(called, false)
end)

t.case('errors: of the operation reach the caller; of coroutines are logged', function()
    local caught
    co.async(function()
        caught = select(2, pcall(co.call, function() error('op failed', 0) end))
    end)
    t.eq(caught, 'op failed')

    local after = false
    local lines = t.errors_since(function()
        co.async(function() error('before suspending', 0) end)
        after = true
    end)
    t.eq({after, lines}, {true, {'before suspending'}})
    local starts = {
        async = function() co.async(42, 'x') end,
        will_async = function() co.will_async(42)('x') end,
        async_next = function() co.async_next(42, 'x') end,
    }
    for name, start in pairs(starts) do
        lines = t.errors_since(function() t.raises(start, 'function expected, got number') end)
        t.eq(lines, {}, name)
    end

    co.async(function()
        co.call(later)
        error('after resuming', 0)
    end)
    lines = t.errors_since(function() pending() end)
    t.eq(#lines, 1)
    t.truthy(lines[1]:find('^after resumingstack traceback:\n'), lines[1])
end)

t.case('an operation may itself suspend the coroutine before it answers', function()
    local got
    local thread = coroutine.create(function()
        got = table.pack(co.call(function(cb)
            local v = coroutine.yield('inside the operation')
            cb(v, 'early')
        end))
        return 'ended'
    end)
    t.eq({coroutine.resume(thread)}, {true, 'inside the operation'})
    t.eq({coroutine.resume(thread, 'resumed')}, {true, 'ended'})
    t.eq(got, {'resumed', 'early', n = 2})
end)

t.case('will_async starts the function with each call\'s arguments', function()
    local calls = {}
    local start = co.will_async(function(...)
        calls[#calls + 1] = table.pack(coroutine.isyieldable(), ...)
    end)
    t.eq(start(1, nil), nil)
    start()
    t.eq(calls, {{true, 1, nil, n = 3}, {true, n = 1}})
end)

t.case('the helpers are also members of the coroutine facility', function()
    t.eq({coroutine.co_wrap == co.wrap, coroutine.call == co.call, coroutine.async == co.async,
          coroutine.async_next == co.async_next, coroutine.will_async == co.will_async,
          coroutine.sleep == co.sleep, coroutine.sleep_one_frame == co.sleep_one_frame},
        {true, true, true, true, true, true, true})
end)

t.done()
