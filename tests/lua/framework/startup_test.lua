-- The log variants, fmt and printf, and the guarded tables as the host sees them.
local t = require 'testing'
local testhost = require 'testhost'

local lines_since = t.lines_since

t.case('a format text alone is logged unchanged, with values it is formatted', function()
    local got = lines_since(function()
        log.infof('100% sure')
        log.warnf('%d%% of %s', 50, 'it')
        log.debugf('plain')
        log.errorf('e%s', 1)
        log.alertf('a%s', 2)
    end)
    t.eq(got, {
        {level = 'info', text = '100% sure'},
        {level = 'warn', text = '50% of it'},
        {level = 'debug', text = 'plain'},
        {level = 'error', text = 'e1'},
        {level = 'alert', text = 'a2'},
    })
end)

t.case('the variants keep the level functions they found at load', function()
    local original = log.info
    log.info = function() error('replaced') end
    local got = lines_since(function() log.infof('still %s', 'here') end)
    log.info = original
    t.eq(got, {{level = 'info', text = 'still here'}})
end)

t.case('fmt always formats; printf goes to plain print output', function()
    t.eq(fmt('%d-%s', 3, 'x'), '3-x')
    t.raises(function() fmt('%d') end, 'bad argument')
    t.eq(lines_since(function() printf('%05.1f', 2.25); printf('50%') end),
        {{level = 'print', text = '002.2'}, {level = 'print', text = '50%'}})
end)

t.case('the host gets one result from a guarded callback and nothing on error', function()
    game_events.on_three = function(a) return a, 2, 3 end
    t.eq({testhost.callback('game_events', 'on_three', 'x')}, {true, 'x'})
    ui_events.on_bad = function() error('bad', 0) end
    local got = lines_since(function()
        t.eq({testhost.callback('ui_events', 'on_bad')}, {true})
    end)
    t.eq(#got, 2)
    t.eq(got[1].text, 'bad')
end)

t.case('callback_info counts guarded calls, not the frame callbacks', function()
    local before = base.callback_info().callback
    game_events.on_update = function() end
    testhost.frame(16)
    testhost.callback('game_events', 'on_three')
    t.eq(base.callback_info().callback - before, 1)
end)

t.done()
