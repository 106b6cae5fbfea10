-- The mouse's button presses, moves and releases shown in a label.
local ui = base.ui
local game = base.game

local _, bind = ui.create(ui.label({
    text = 'none', color = 'rgba(255, 0, 0, 1)',
    layout = {width = 500, height = 500},
    bind = {text = 'text'},
}), 'test')

game:event('鼠标-按下', function(_, button) bind.text = tostring(button) .. '按下' end)
game:event('鼠标-移动', function() bind.text = '鼠标移动' end)
game:event('鼠标-松开', function(_, button) bind.text = tostring(button) .. '松开' end)
