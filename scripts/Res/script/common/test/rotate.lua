-- A picture turning by a degree every 10 ms.
local ui = base.ui

local _, bind = ui.create(ui.panel({
    image = 'image/game_logo.png', rotate = 0, layout = {width = 500, height = 500},
    bind = {rotate = 'rotate'},
}), 'test')

local angle = 0
base.loop(10, function()
    angle = (angle + 1) % 360
    bind.rotate = angle
end)
