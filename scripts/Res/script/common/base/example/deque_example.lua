-- Queues and waiting queues, checking themselves.
local check_module = require 'base.example.check'
local check, parts_of = check_module.check, check_module.parts

local co = coroutine

local function same(got, expected, what)
    check(got == expected, string.format('%s: got %s, expected %s', what, tostring(got), tostring(expected)))
end

local examples = {}

-- Both ends of a deque; an empty deque pops "empty".
function examples.deque_example1()
    local d = base.deque()
    same(#d, 0, 'deque_example1: new length')
    d:push_front(1)
    same(#d, 1, 'deque_example1: length after one push')
    d:push_front(2)
    same(d:pop_back(), 1, 'deque_example1: pop_back')
    d:push_back(3)
    d:push_back(4)
    same(#d, 3, 'deque_example1: length after pushes at the back')
    for _, expected in ipairs({2, 3, 4}) do same(d:pop_front(), expected, 'deque_example1: pop_front') end
    same(#d, 0, 'deque_example1: emptied')
    local value, err = d:pop_back()
    check(value == nil and err == 'empty', 'deque_example1: an empty deque pops "empty"')
end

-- Closing: what is left still pops, then "closed"; the clean flag and a
-- clean function empty the deque.
function examples.deque_example2()
    local d = base.deque()
    check(not d:closed(), 'deque_example2: a new deque is open')
    d:push_back(1)
    d:push_back(2)
    d:push_back(3)
    d:close()
    check(d:closed(), 'deque_example2: closed')
    same(#d, 3, 'deque_example2: closing keeps the elements')
    for _, expected in ipairs({1, 2, 3}) do same(d:pop_front(), expected, 'deque_example2: pop_front') end
    local value, err = d:pop_front()
    check(value == nil and err == 'closed', 'deque_example2: a closed, emptied deque pops "closed"')

    local cleaned = base.deque()
    for i = 1, 3 do cleaned:push_back(i) end
    cleaned:close(true)
    same(#cleaned, 0, 'deque_example2: the clean flag empties')

    local sum = 0
    local visited = base.deque()
    for i = 1, 3 do visited:push_back(i) end
    visited:close(function(element) sum = sum + element end)
    same(#visited, 0, 'deque_example2: a clean function empties')
    same(sum, 6, 'deque_example2: the clean function saw every element')
end

-- A queue: first in, first out.
function examples.deque_example3()
    local q = base.queue()
    for i = 1, 3 do q:push(i) end
    same(#q, 3, 'deque_example3: length')
    for _, expected in ipairs({1, 2, 3}) do same(q:pop(), expected, 'deque_example3: pop') end
    same(#q, 0, 'deque_example3: emptied')
end

-- A producer and a consumer over a waiting deque.
function examples.event_deque_example1()
    local parts = parts_of()
    local d = base.event_deque()
    same(#d, 0, 'event_deque_example1: new length')
    parts.task(co.as_promise(function()
        co.sleep(500)
        d:push_back(1)
        co.sleep(1000)
        d:push_back(2)
        d:push_back(3)
    end))
    local value, err = d:pop_back()
    check(value == nil and err == 'empty', 'event_deque_example1: a pop without a callback does not wait')
    parts.task(co.as_promise(function()
        co.sleep(1000)
        local first, first_err = d:pop_front()
        check(first == 1 and first_err == nil, 'event_deque_example1: the consumer gets 1')
        co.sleep(1000)
        local got
        d:pop_front(nil, function(element) got = element end)
        same(got, 2, 'event_deque_example1: a callback on a stored element runs at once')
        same(#d, 1, 'event_deque_example1: one element left')
    end))
    parts.join()
end

-- A waiting pop gets what is pushed later; with a time-out it gives up.
function examples.event_deque_example2()
    local parts = parts_of()
    local d = base.event_deque()
    parts.task(co.as_promise(function()
        co.sleep(500)
        d:push_back(1)
    end))
    parts.task(co.as_promise(function()
        local first, err = d:co_pop_front()
        check(first == 1 and err == nil, 'event_deque_example2: the waiting pop gets 1')
        local start = base.clock()
        local value, timeout = d:co_pop_front(2000)
        check(value == nil and timeout == 'timeout', 'event_deque_example2: the second pop times out')
        same(base.clock() - start, 2000, 'event_deque_example2: after 2000 ms')
    end))
    parts.join()
end

return examples
