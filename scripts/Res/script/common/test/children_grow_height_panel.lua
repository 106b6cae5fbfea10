-- A scrolling column that takes twenty buttons at 1000 ms, each in a
-- random colour.
local ui = base.ui

local _, bind = ui.create(ui.panel({
    layout = {width = 500, height = 500, direction = 'col', col_content = 'start', padding = 1},
    enable_scroll = true, scroll_image = 'image/scroll.png', scroll_width = 20,
    array = 0, bind = {array = 'array', enable_scroll = 'enable_scroll'},
    ui.button({
        image = 'image/button.png', layout = {margin = 1, grow_height = 0.5, grow_width = 1},
        bind = {color = 'color'},
    }),
}), 'test')

base.wait(1000, function()
    bind.array = 20
    for i = 1, 20 do
        bind.color[i] = string.format('rgba(%d, %d, %d, 1)', math.random(0, 255), math.random(0, 255),
            math.random(0, 255))
    end
end)
