-- runner: --arg inner
-- With `inner`, timers record where they were made and F10 lists them.
local t = require 'testing'
local testhost = require 'testhost'

t.case('timers record the place of making; releasing F10 dumps the pending ones', function()
    local a = base.wait(50, function() end)
    local c = base.timer(50, 3, function() end)
    local gone = base.wait(50, function() end)
    gone:remove()
    t.truthy(a.stack_info.filename:find('timer_inner_test.lua', 1, true), a.stack_info.filename)
    t.eq(a.stack_info.line, 7)
    t.eq(c.stack_info.line, 8)
    testhost.clear_logs()
    base.game:event_notify('按键-松开', 'F9')
    t.eq(testhost.logs(), {})
    base.game:event_notify('按键-松开', 'F10')
    local texts = {}
    for _, line in ipairs(testhost.logs()) do texts[#texts + 1] = line.text end
    local due = tostring(a.timeout_frame)
    t.eq(texts[1], 'dump timer info - begin')
    t.eq(texts[#texts], 'dump timer info - end')
    local listed = table.concat(texts, '\n')
    t.truthy(listed:find('frame\t' .. due, 1, true), 'the due millisecond is listed')
    local count = 0
    for _, text in ipairs(texts) do
        if text:find('^timer info: \t.*timer_inner_test%.lua\t') then count = count + 1 end
    end
    t.eq(count, 2, 'the one-shot and the counted timer, not the removed one')
    a:remove()
    c:remove()
end)

t.done()
