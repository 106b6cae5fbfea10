-- Records whose inner fields a script replaced, and metamethods called on
-- values their module never made: each raises, and the state goes on.
local t = require 'testing'
local testhost = require 'testhost'

local function noop() end

t.case('replaced inner fields and foreign values raise instead of being read', function()
    for _, c in ipairs({
        {'a promise whose waiting queue is a text', function()
            local p = base.promise(noop)
            rawset(p, '_eq', 'text')
            p:get(nil, noop)
        end, "field '_back'"},
        {'a waiting queue whose readers are a text', function()
            local q = base.event_queue()
            rawset(q, '_callback_queue', 'text')
            q:pop(nil, noop)
        end, "field '_back'"},
        {'a waiting deque whose elements are a text', function()
            local q = base.event_deque()
            rawset(q, '_elem_deque', 'text')
            q:push(1)
        end, "field '_closed'"},
        {'a waiting deque whose elements are a number', function()
            local q = base.event_deque()
            rawset(q, '_elem_deque', 42)
            q:pop(nil, noop)
        end, "field '_front'"},
        {'a trigger whose event list is a text', function()
            local tr = base.trigger({}, noop)
            rawset(tr, 'event', 'text')
            tr:remove()
        end, 'event list is a string'},
        {'a bind store whose path is a text', function()
            local b = base.bind({a = 1})
            rawset(b, 'array', 'text')
            b:get_state()
        end, 'a bind path is a list'},
        {'the guarded callback table written through on a number', function()
            getmetatable(game_events).__newindex(42, 'x', noop)
        end, 'table expected'},
        {'the timer record written through on a number', function()
            getmetatable(base.wait(5, noop)).__newindex(42, 'x', 1)
        end, 'timer expected'},
    }) do
        t.raises(c[2], c[3])
    end
    testhost.frame(16)
    testhost.frame(16)
end)

t.done()
