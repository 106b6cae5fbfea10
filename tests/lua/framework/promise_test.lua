-- Promises, joins and functions run as promises.
local t = require 'testing'
local module = require 'Res/script/common/base/promise'
local co = require 'Res/script/common/base/co'

-- An operation that keeps its callback for the test to answer later.
local answers = {}
local function later(cb) answers[#answers + 1] = cb end

t.case('the three constructors in the module, base and the coroutine facility', function()
    for _, name in ipairs({'promise', 'multi_promise', 'as_promise'}) do
        t.eq({base[name] == module[name], coroutine[name] == module[name]}, {true, true}, name)
    end
end)

t.case('setting once: set, try_set and their variants', function()
    local p = base.promise()
    t.eq({p:ready(), p:get()}, {false, nil, 'empty'})
    t.eq(p:try_set('v', nil), true)
    t.eq({p:ready(), p:get()}, {true, 'v', nil})
    t.eq(p:try_set('other'), false)
    t.raises(function() p:set('other') end, 'promise has set result')
    t.raises(function() p:set_result('other') end, 'promise has set result')
    t.eq({p:get()}, {'v', nil})

    local cases = {
        {'set_result', {'r'}, {'r', nil}}, {'set_error', {'e'}, {nil, 'e'}},
        {'set', {'r', 'e'}, {'r', 'e'}},
        {'try_set_result', {'r'}, {'r', nil}, true}, {'try_set_error', {'e'}, {nil, 'e'}, true},
    }
    for _, c in ipairs(cases) do
        local q = base.promise()
        local answer = q[c[1]](q, table.unpack(c[2]))
        t.eq({q:get()}, c[3], c[1])
        t.eq(answer, c[4], c[1])
        t.eq(q[c[1]] and q:try_set('again'), false, c[1])
    end
end)

t.case('readers are answered when the promise is set, oldest first, errors logged', function()
    local got = {}
    local p = base.promise()
    p:get(nil, function(...) got[#got + 1] = {'a', ...} end)
    p:get(nil, function() error('reader failed', 0) end)
    p:get(nil, function(...) got[#got + 1] = {'b', ...} end)
    t.eq(#t.errors_since(function() p:set('v', 'e') end), 1)
    t.eq(got, {{'a', 'v', 'e'}, {'b', 'v', 'e'}})
    p:get(nil, function(...) got[#got + 1] = {'late', ...} end)
    t.eq(got[3], {'late', 'v', 'e'})
end)

t.case('co_get, co_result and co_error wait inside a coroutine', function()
    local steps = {}
    local p = base.promise()
    co.async(function()
        steps[#steps + 1] = {p:co_get()}
        steps[#steps + 1] = p:co_result()
        steps[#steps + 1] = p:co_error() or 'no error'
    end)
    t.eq(steps, {})
    p:set_result(7)
    t.eq(steps, {{7}, 7, 'no error'})
    t.raises(function() p:co_get() end, 'cannot wrap coroutine by main thread!!!')

    local failed = base.promise()
    local exc = Exception.new('stored')
    failed:set_error(exc)
    local caught = {}
    co.async(function()
        caught[1] = select(2, pcall(failed.co_result, failed))
        caught[2] = failed:co_error()
        local text = base.promise()
        text:set_error('plain')
        local e = select(2, pcall(text.co_result, text))
        caught[3] = {e.msg, e.class == Exception}
    end)
    t.eq({caught[1] == exc, caught[2] == exc, caught[3]}, {true, true, {'plain', true}})
end)

t.case('joins: which answer settles each kind', function()
    local function make(n) local list = {} for i = 1, n do list[i] = base.promise() end return list end
    local cases = {
        {kind = nil, order = {{1, 'a'}, {2, nil, 'failed'}, {3, 'c'}}, settles_after = 2,
         expect = {nil, 'failed'}},
        {kind = nil, order = {{3, 'c'}, {1, 'a'}, {2, 'b'}}, settles_after = 3, expect = {'b', nil}},
        {kind = 'any_finish', order = {{2, nil, 'x'}, {1, 'a'}, {3, 'c'}}, settles_after = 1,
         expect = {nil, 'x'}},
        {kind = 'all_finish', order = {{1, nil, 'x'}, {3, 'c'}, {2, 'b'}}, settles_after = 3,
         expect = {'b', nil}},
        {kind = 'something else', order = {{2, 'b'}, {3, nil, 'z'}, {1, 'a'}}, settles_after = 3,
         expect = {'a', nil}},
    }
    for i, c in ipairs(cases) do
        local list = make(3)
        local join = base.multi_promise(list, c.kind)
        t.eq({join._join_type, join._promise_list == list}, {c.kind or 'any_failed', true}, 'case ' .. i)
        for step, answer in ipairs(c.order) do
            t.eq(join:ready(), false, 'case ' .. i .. ' before step ' .. step)
            list[answer[1]]:set(answer[2], answer[3])
            if step == c.settles_after then break end
        end
        t.eq({join:ready(), join:get()}, {true, table.unpack(c.expect, 1, 2)}, 'case ' .. i)
    end
end)

t.case('a join over set promises, or over none, answers during its construction', function()
    local a, b = base.promise(), base.promise()
    a:set(1)
    b:set(2)
    local join = base.multi_promise({a, b}, 'all_finish')
    t.eq({join:ready(), join:get()}, {true, 2, nil})
    local empty = base.multi_promise({})
    t.eq({empty:ready(), empty:get()}, {true, nil, nil})
    local got
    co.async(function() got = {empty:co_get()} end)
    t.eq(got, {})
end)

t.case('as_promise: the first result, or the error as an exception from where it was raised', function()
    local p = base.as_promise(function(a, b) return a + b, 'dropped' end, 1, 2)
    t.eq({p:ready(), p:get()}, {true, 3, nil})
    p = base.as_promise(function() error('failed', 0) end)
    local _, e = p:get()
    t.eq({e.msg, e.class == Exception}, {'failed', true})
    t.eq(e.traceback:match('^stack traceback:\n\t([^\n]*)'), "[C]: in function 'error'")
    p = base.as_promise(function() return nil end)
    t.eq({p:ready(), p:get()}, {true, nil, nil})
end)

t.case('as_promise may suspend; it is set when the function ends', function()
    answers = {}
    local ok = base.as_promise(function(x) return co.call(later) .. x end, '!')
    local bad = base.as_promise(function() co.call(later) error('late failure', 0) end)
    local join = base.multi_promise({ok, bad}, 'all_finish')
    t.eq({ok:ready(), bad:ready(), join:ready()}, {false, false, false})
    answers[1]('done')
    t.eq({ok:get()}, {'done!', nil})
    answers[2]()
    local _, e = bad:get()
    t.eq({e.msg, join:ready(), select(2, join:get()) == e}, {'late failure', true, true})
end)

t.done()
