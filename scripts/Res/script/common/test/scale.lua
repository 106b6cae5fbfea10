-- Four player rows, each scaled a little smaller than the one before.
local ui = base.ui
local co = require 'Res/script/common/base/co'
local sleep = co.wrap(base.wait)

local player_row = ui.panel({
    layout = {width = 400, height = 100, direction = 'row'},
    bind = {scale = 'scale'},
    ui.panel({
        layout = {width = 100, grow_height = 1},
        ui.button({image = 'image/hero/portrait/1.png', layout = {grow_width = 1, grow_height = 1}}),
        ui.progress({progress_type = 'counter_clockwise', rotate = 180, layout = {grow_width = 1, grow_height = 1}}),
        ui.label({text = '1', font = {bold = true, size = 8}, layout = {width = 20, height = 20}}),
    }),
    ui.panel({
        layout = {grow_width = 1, grow_height = 1, direction = 'col'},
        ui.label({text = '玩家名字七个字', font = {align = 'left'}, layout = {grow_width = 1, grow_height = 0.5}}),
        ui.panel({
            layout = {grow_width = 1, grow_height = 0.5},
            ui.progress({progress = 1, layout = {grow_width = 1, grow_height = 1}}),
            ui.label({text = '100 / 100', font = {bold = true, size = 12, border = '2', shadow = '2'},
                      layout = {grow_width = 1, grow_height = 1}}),
        }),
    }),
})

local _, bind = ui.create(ui.panel({
    layout = {width = 400, grow_height = 1, direction = 'col'}, static = true,
    array = 4, player_row,
}), '玩家信息')

co.async(function()
    sleep(1)
    for i, scale in ipairs({1, 0.9, 0.8, 0.7}) do bind.scale[i] = scale end
end)
