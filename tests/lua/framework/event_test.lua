-- Game events and triggers: order of handlers, removal while notifying,
-- dispatch answers, the trigger registry and broadcast filtering.
local t = require 'testing'
local testhost = require 'testhost'

local errors_since = t.errors_since

t.case('notify calls the newest handler first, as (trigger, values...)', function()
    local obj, calls = {}, {}
    local triggers = {}
    for _, name in ipairs({'A', 'B', 'C'}) do
        triggers[name] = base.event_register(obj, 'ev', function(trg, ...)
            calls[#calls + 1] = {name, trg == triggers[name], select('#', ...), ...}
        end)
    end
    t.eq(base.event_notify(obj, 'ev', 1, nil), nil)
    t.eq(calls, {{'C', true, 2, 1}, {'B', true, 2, 1}, {'A', true, 2, 1}})
    t.eq(obj._events.ev, {triggers.A, triggers.B, triggers.C}, 'the list, oldest first')
end)

t.case('a failing handler is reported and the walk goes on', function()
    local obj, calls = {}, {}
    base.event_register(obj, 'ev', function() calls[#calls + 1] = 'old' end)
    base.event_register(obj, 'ev', function() error('handler broke', 0) end)
    local errors = errors_since(function() base.event_notify(obj, 'ev') end)
    t.eq(calls, {'old'})
    t.eq(#errors, 2)
    t.eq(errors[1], 'handler broke')
    t.truthy(errors[2]:find('stack traceback', 1, true), 'second line holds the stack')
end)

t.case('registration and removal during a notification', function()
    local obj, calls = {}, {}
    local a, b, late
    a = base.event_register(obj, 'ev', function() calls[#calls + 1] = 'A' end)
    b = base.event_register(obj, 'ev', function(self)
        calls[#calls + 1] = 'B'
        self:remove()
        a:remove()
        late = late or base.event_register(obj, 'ev', function() calls[#calls + 1] = 'late' end)
    end)
    base.event_notify(obj, 'ev')
    t.eq(calls, {'B'}, 'the new handler waits; the removed one is not called')
    t.eq(a.sign_remove and b.sign_remove, true)
    t.eq(a.event, nil, 'a removed trigger holds no list')
    t.eq(#obj._events.ev, 3, 'removed triggers stay in the list until the next step')
    calls = {}
    base.event_notify(obj, 'ev')
    t.eq(calls, {'late'})
    testhost.frame(1)
    t.eq(obj._events.ev, {late}, 'gone one millisecond step later')
end)

t.case('dispatch returns the first non-nil answer, newest first', function()
    local obj, asked = {}, {}
    local function handler(name, ...)
        local results = table.pack(...)
        base.event_register(obj, 'ask', function(_, x)
            asked[#asked + 1] = name
            return table.unpack(results, 1, results.n)
        end)
    end
    handler('oldest', 'never')
    handler('false', false, 'second', 'third')
    handler('nil', nil, 'ignored')
    handler('raises')
    obj._events.ask[4].callback = function() asked[#asked + 1] = 'raises'; error('x') end
    handler('nothing')
    local got
    local errors = errors_since(function() got = table.pack(base.event_dispatch(obj, 'ask', 1)) end)
    t.eq(got, {n = 2, false, 'second'})
    t.eq(asked, {'nothing', 'raises', 'nil', 'false'})
    t.eq(#errors, 2)
    t.eq(select('#', base.event_dispatch(obj, 'none')), 0)
    t.eq(select('#', base.event_dispatch({}, 'ask')), 0)
    local one = {}
    base.event_register(one, 'e', function() return 7 end)
    t.eq(table.pack(base.event_dispatch(one, 'e')), {n = 1, 7}, 'one result stays one')
end)

t.case('a disabled trigger is skipped and keeps its place', function()
    local obj, calls = {}, {}
    base.event_register(obj, 'e', function() calls[#calls + 1] = 'A'; return 'a' end)
    base.event_register(obj, 'e', function() calls[#calls + 1] = 'B' end)
    local c = base.event_register(obj, 'e', function() calls[#calls + 1] = 'C'; return 'c' end)
    c:disable()
    t.eq(c:is_enable(), false)
    t.eq(base.event_dispatch(obj, 'e'), 'a')
    c:enable()
    base.event_notify(obj, 'e')
    t.eq(calls, {'B', 'A', 'C', 'B', 'A'})
end)

t.case('trigger invocation, text form and type', function()
    local trg = base.trigger({}, function(self, x, y) return self, x + y end)
    local self, sum = trg(2, 3)
    t.eq(self == trg and sum, 5)
    t.eq(tostring(trg), '[table:trigger]')
    t.eq(trg.type, 'trigger')
    trg:disable()
    t.eq(select('#', trg(1, 1)), 0)
    trg:enable()
    trg:remove()
    t.eq(select('#', trg(1, 1)), 0)
    trg:remove()
end)

t.case('trigger_size stops counting at removal; each_trigger walks the registry', function()
    collectgarbage()
    local before = base.trigger_size()
    local obj = {}
    local a = base.event_register(obj, 'e', function() end)
    local b = base.event_register(obj, 'e', function() end)
    t.eq(base.trigger_size(), before + 2)
    local seen = {}
    for trg in base.each_trigger() do seen[trg] = true end
    t.truthy(seen[a] and seen[b], 'both listed')
    a:remove()
    t.eq(base.trigger_size(), before + 1)
    testhost.frame(1)  -- the deferred deletion no longer holds the list
    b, obj, seen = nil, nil, nil
    collectgarbage()
    collectgarbage()
    t.eq(base.trigger_size(), before, 'a trigger whose list is gone leaves the registry')
end)

t.case('the game facade carries events; broadcast filters by name', function()
    local game = base.game
    local got = {}
    local trg = game:event('facade', function(_, v) got[#got + 1] = v; return v * 2 end)
    game:event_notify('facade', 4)
    t.eq(game:event_dispatch('facade', 5), 10)
    t.eq(got, {4, 5})
    t.eq(trg.type, 'trigger')
    local received = {}
    local b = game:broadcast('A', function(...) received[#received + 1] = table.pack(...); return 'dropped' end)
    t.eq(b.type, 'trigger')
    game:event_notify('广播', 'B', 9)
    t.eq(game:event_dispatch('广播', 'A', 1, 2), nil, 'results are dropped')
    t.eq(received, {{n = 2, 1, 2}})
    b:remove()
    trg:remove()
end)

t.case('handlers may suspend the coroutine that notifies or dispatches', function()
    local obj, calls = {}, {}
    base.event_register(obj, 'e', function() calls[#calls + 1] = 'old' return 'answer' end)
    base.event_register(obj, 'e', function(_, v)
        calls[#calls + 1] = 'yield ' .. coroutine.yield(v)
    end)
    local co = coroutine.wrap(function()
        base.event_notify(obj, 'e', 'n')
        calls[#calls + 1] = 'notified'
        return 'dispatched', base.event_dispatch(obj, 'e', 'd')
    end)
    t.eq(co(), 'n')
    t.eq(co('one'), 'd')
    t.eq(table.pack(co('two')), {n = 2, 'dispatched', 'answer'})
    t.eq(calls, {'yield one', 'old', 'notified', 'yield two', 'old'})

    local got = {}
    local b = base.game:broadcast('wait', function(v) got[#got + 1] = v .. coroutine.yield() end)
    local sender = coroutine.wrap(function()
        base.game:event_notify('广播', 'wait', 'x')
        return 'sent'
    end)
    sender()
    t.eq(sender('y'), 'sent', 'a broadcast handler suspends through the filter')
    t.eq(got, {'xy'})
    b:remove()
end)

t.done()
