-- "Enter" hides or shows a panel, the change animated over 500 ms.
local ui = base.ui

local _, bind = ui.create(ui.panel({
    image = 'image/game_logo.png', layout = {width = 200, height = 200},
    transition = {show = {time = 500}}, bind = {show = 'show'},
}), 'test')

local shown = true
base.game:event('按键-按下', function(_, key)
    if key ~= 'Enter' then return end
    shown = not shown
    bind.show = shown
end)
