-- Waiting queues: readers that wait with a callback or in a coroutine.
local t = require 'testing'
local module = require 'Res/script/common/base/event_deque'
local co = require 'Res/script/common/base/co'

local function recorder()
    local got = {}
    return got, function(name)
        return function(...) got[#got + 1] = {name, ...} end
    end
end

t.case('constructors, and the plain operations of both kinds', function()
    t.eq({base.event_deque == module.create_event_deque,
          base.event_queue == module.create_event_queue}, {true, true})
    local d = base.event_deque()
    t.eq({#d, d:closed(), d:pop_back()}, {0, false, nil, 'empty'})
    d:push_front(1)
    d:push_front(2)
    d:push_back(3)
    t.eq({#d, d:pop_back()}, {3, 3, nil})
    t.eq({d:pop()}, {2, nil})
    local q = base.event_queue()
    t.eq({q.push_front, q.pop_back, q.co_pop_back}, {})
    q:push('a')
    q:push('b')
    t.eq({q:pop()}, {'a', nil})
end)

t.case('a pop with a callback on a stored element calls it and returns it', function()
    local got, reader = recorder()
    local d = base.event_deque()
    d:push(5)
    t.eq({d:pop_front(nil, reader('r'))}, {5, nil})
    t.eq(got, {{'r', 5}})
end)

t.case('readers are answered oldest first, whichever end they wait on', function()
    local got, reader = recorder()
    local d = base.event_deque()
    t.eq({d:pop_back(nil, reader('first'))}, {nil, 'empty'})
    d:pop_front(nil, reader('second'))
    d:push_front('x')
    t.eq(got, {{'first', 'x'}})
    t.eq(#d, 0)
    d:push_back('y')
    d:push_back('z')
    t.eq(got, {{'first', 'x'}, {'second', 'y'}})
    t.eq({#d, d:pop()}, {1, 'z', nil})
end)

t.case('closing answers waiting readers with closed, oldest first, and cleans', function()
    local got, reader = recorder()
    local q = base.event_queue()
    q:pop(nil, reader('a'))
    q:pop(nil, function() error('reader failed', 0) end)
    q:pop(nil, reader('b'))
    t.eq(#t.errors_since(function() q:close() end), 1)
    t.eq(got, {{'a', nil, 'closed'}, {'b', nil, 'closed'}})
    t.eq({q:closed(), q:pop(nil, reader('late'))}, {true, nil, 'closed'})
    t.eq(got[3], {'late', nil, 'closed'})
    t.raises(function() q:push(1) end, 'deque has closed')

    local d = base.event_deque()
    for i = 1, 3 do d:push(i) end
    local sum = 0
    d:close(function(v) sum = sum + v end)
    t.eq({sum, #d, d:pop()}, {6, 0, nil, 'closed'})
end)

t.case('an error of a plain reader reaches the pusher; the element is delivered', function()
    local q = base.event_queue()
    q:pop(nil, function() error('reader', 0) end)
    t.raises(function() q:push(1) end, 'reader')
    t.eq(#q, 0)
end)

t.case('co_pop answers at once or resumes the reader inside the push', function()
    local steps = {}
    local q = base.event_queue()
    q:push('stored')
    co.async(function()
        steps[#steps + 1] = {q:co_pop()}
        steps[#steps + 1] = {q:co_pop()}
        steps[#steps + 1] = {q:co_pop()}
        error('reader coroutine failed', 0)
    end)
    t.eq(steps, {{'stored'}})
    q:push('later')
    t.eq(steps, {{'stored'}, {'later'}})
    local errors = t.errors_since(function() q:close() end)
    t.eq(steps, {{'stored'}, {'later'}, {nil, 'closed'}})
    t.eq({#errors, errors[1]:find('^reader coroutine failedstack traceback:') ~= nil}, {1, true})
    t.raises(function() q:co_pop() end, 'cannot wrap coroutine by main thread!!!')

    local d = base.event_deque()
    local got = {}
    co.async(function() local v = d:co_pop_back() got[#got + 1] = v end)
    co.async(function() local v = d:co_pop_front() got[#got + 1] = v end)
    d:push_front(1)
    d:push_back(2)
    t.eq(got, {1, 2})
end)

t.done()
