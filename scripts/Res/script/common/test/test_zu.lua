-- Eight columns of three model views, each in a random colour, every one
-- turning a degree every 10 ms.
local ui = base.ui

local _, bind = ui.create(ui.panel({
    layout = {grow_width = 1, grow_height = 1, direction = 'row'},
    array = 8, bind = {array = 'row'},
    ui.panel({
        layout = {grow_width = 1, grow_height = 1, direction = 'col'},
        array = 3, bind = {array = 'col'},
        ui.scene({
            show = true, layout = {grow_width = 1, grow_height = 1},
            model = {name = 'model/hero/hero_1', facing = 0},
            bind = {color = 'color', model = {name = 'name', facing = 'facing'}},
        }),
    }),
}), '测试')

bind.row = 8
bind.col = 3
local rows, cols = bind.row, bind.col
for i = 1, rows do
    for j = 1, cols do
        bind.color[i][j] = string.format('rgba(%d, %d, %d, 1)', math.random(0, 255), math.random(0, 255),
            math.random(0, 255))
    end
end

local facing = 0
base.timer(10, 0, function()
    facing = (facing + 1) % 360
    for i = 1, rows do
        for j = 1, cols do bind.facing[i][j] = facing end
    end
end)
