-- The scaffold of the timed scenes: one coroutine at a time, resumed from
-- the frame callback once its wait has passed.
local t = require 'testing'
include 'test.sleep'

local frame = game_events.on_update

t.case('the scaffold takes the frame callback over and defines execute and sleep', function()
    local names = {}
    for name in pairs(game_events) do names[#names + 1] = name end
    t.eq(names, {'on_update'})
    t.eq({type(execute), type(sleep)}, {'function', 'function'})
end)

t.case('a wait ends at the first frame that reaches it; the excess is not carried over', function()
    local steps = {}
    execute(function()
        steps[#steps + 1] = 'start'
        sleep(1)
        steps[#steps + 1] = 'after 1'
        sleep(0.5)
        steps[#steps + 1] = 'after 0.5'
        sleep(0)
        steps[#steps + 1] = 'after 0'
    end)
    t.eq(steps, {'start'})
    frame(0.6)
    frame(0.3)
    t.eq(#steps, 1)
    frame(0.7)                      -- 1.6 s summed: resumes, the 0.6 s beyond is dropped
    t.eq(steps[2], 'after 1')
    frame(0.4)
    t.eq(#steps, 2)
    frame(0.1)
    t.eq(steps[3], 'after 0.5')
    frame(0.016)                    -- a wait of 0 resumes at the next frame
    t.eq(steps[4], 'after 0')
    frame(5)
    t.eq(#steps, 4)
end)

t.case('execute replaces a waiting coroutine; the time summed counts for the new one', function()
    local steps = {}
    execute(function() sleep(10) steps[#steps + 1] = 'old' end)
    frame(0.5)
    execute(function() sleep(1) steps[#steps + 1] = 'new' end)
    frame(0.5)
    t.eq(steps, {'new'})
    frame(20)
    t.eq(steps, {'new'})
end)

t.case('an error is logged at alert level and later frames do nothing', function()
    local lines = t.lines_since(function()
        execute(function() sleep(0.1) error('scaffold failure', 0) end)
        frame(0.2)
    end)
    local alerts = {}
    for _, line in ipairs(lines) do
        if line.level == 'alert' then alerts[#alerts + 1] = line.text end
    end
    t.eq(alerts, {'scaffold failure'})
    frame(1)
end)

t.done()
