-- "A" animates a number from 0 to 999 over 5000 ms; each value shows in
-- the label.
local ui = base.ui

local _, bind = ui.create(ui.label({
    text = '123', layout = {width = 500, height = 500},
    bind = {text = 'text', transition = {custom = 'custom'}},
}))

base.game:event('按键-按下', function(_, key)
    if key ~= 'A' then return end
    bind.custom = {
        time = 5000, func = 'ease_in', from = 0, to = 999,
        callback = function(value) bind.text = '文本变化 ' .. math.floor(value) end,
    }
end)
