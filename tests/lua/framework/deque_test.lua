-- Double-ended queues and queues.
local t = require 'testing'
local module = require 'Res/script/common/base/deque'

local function drain(q, pop)
    local got = {}
    while true do
        local v, err = q[pop](q)
        got[#got + 1] = err or v
        if err then return got end
    end
end

t.case('constructors from the module and from base', function()
    t.eq({base.deque == module.create_deque, base.queue == module.create_queue}, {true, true})
    local d = base.deque()
    t.eq({d._front, d._back, d._closed, #d, d:front(), d:back()}, {1, 2, false, 0, nil, nil})
    t.eq({d:pop_back()}, {nil, 'empty'})
    t.eq({base.queue():pop()}, {nil, 'empty'})
end)

t.case('both ends of a deque', function()
    local d = base.deque()
    d:push_front(1)
    d:push_front(2)
    t.eq({d:pop_back()}, {1, nil})
    d:push_back(3)
    d:push_back(4)
    t.eq({#d, d:front(), d:back()}, {3, 2, 4})
    t.eq(drain(d, 'pop_front'), {2, 3, 4, 'empty'})
    d:push(5)
    d:push_front(nil)
    t.eq({#d, d:pop()}, {2, nil, nil})
    t.eq({d:pop()}, {5, nil})
end)

t.case('a queue has only the operations at its own ends', function()
    local q = base.queue()
    t.eq({q.push_back, q.push_front, q.pop_back, q.pop_front}, {})
    for i = 1, 3 do q:push(i) end
    t.eq({#q, q:front(), q:back()}, {3, 1, 3})
    t.eq(drain(q, 'pop'), {1, 2, 3, 'empty'})
end)

t.case('closing: what stays, what is cleaned, and in which order', function()
    local function filled(make)
        local q = make()
        for i = 1, 3 do q:push(i) end
        return q
    end
    for _, make in ipairs({base.deque, base.queue}) do
        local q = filled(make)
        q:close()
        t.eq({q:closed(), #q}, {true, 3})
        t.eq(drain(q, 'pop'), {1, 2, 3, 'closed'})
        t.raises(function() q:push(4) end, 'deque has closed')
        t.eq(#q, 0)

        q = filled(make)
        q:close(true)
        t.eq({#q, q:pop()}, {0, nil, 'closed'})

        local seen = {}
        q = filled(make)
        q:close(function(v) seen[#seen + 1] = v end)
        t.eq(seen, {1, 2, 3})
    end
    local d = filled(base.deque)
    local seen = {}
    d:close(function(v) seen[#seen + 1] = v end, true)
    t.eq(seen, {3, 2, 1})
    d = base.deque()
    d:push_front(1)
    t.raises(function() d:close() d:push_front(0) end, 'deque has closed')
end)

t.case('a clean function skips absent and false elements and survives its errors', function()
    local d = base.deque()
    for _, v in ipairs({1, false, 2}) do d:push(v) end
    d:push(nil)
    d:push(3)
    local seen = {}
    local errors = t.errors_since(function()
        d:close(function(v)
            seen[#seen + 1] = v
            if v == 2 then error('clean failed', 0) end
        end)
    end)
    t.eq(seen, {1, 2, 3})
    t.eq({#errors, errors[1]:sub(1, 12)}, {1, 'clean failed'})
end)

t.case('positions a script wrote at the ends of the integers wrap as Lua integers do', function()
    local min, max = math.mininteger, math.maxinteger
    for _, c in ipairs({
        {'push_back at the highest position', max - 5, max, function(d) d:push_back('x') end},
        {'push_front at the lowest position', min, min + 5, function(d) d:push_front('x') end},
        {'pop_back at the lowest position', max, min, function(d) d:pop_back() end},
        {'pop_front at the highest position', max, min, function(d) d:pop_front() end},
        {'peeks across the whole range', min, max, function(d) d:back() d:front() end},
        {'close and clean across the whole range', min, max, function(d) d:close(true) end},
    }) do
        local d = base.deque()
        rawset(d, '_front', c[2])
        rawset(d, '_back', c[3])
        c[4](d)
        t.eq(#d, d._back - d._front - 1, c[1])
    end
end)

t.done()
