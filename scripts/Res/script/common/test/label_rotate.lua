-- A label's text turning by 10 degrees every 100 ms.
local ui = base.ui

local _, bind = ui.create(ui.label({
    text = '名字只有7个字', layout = {width = 500, height = 500},
    font = {size = 20, rotate = 90, align = 'start'},
    bind = {font = {rotate = 'rotate'}},
}), 'test')

local angle = 0
base.loop(100, function()
    angle = (angle + 10) % 360
    bind.rotate = angle
end)
