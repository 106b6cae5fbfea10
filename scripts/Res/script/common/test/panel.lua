-- Two scrolling panels side by side, one along its row and one down its
-- column, each taking twenty buttons at 100 ms.
local ui = base.ui

local p1, row = ui.create(ui.panel({
    layout = {width = 500, height = 500, padding = 100, direction = 'row', col_content = 'start'},
    enable_scroll = true, scroll_width = 20, scroll_direction = 'horizontal',
    array = 0, bind = {array = 'array', enable_scroll = 'enable_scroll'},
    ui.button({layout = {margin = 10, grow_width = 0.5, grow_height = 0.5}}),
}), 'p1')
local p2, column = ui.create(ui.panel({
    layout = {width = 500, height = 500, padding = 100, direction = 'col', col_content = 'start', margin = 10},
    enable_scroll = true, scroll_width = 20,
    array = 0, bind = {array = 'array', enable_scroll = 'enable_scroll'},
    ui.button({layout = {margin = 10, grow_height = 0.5, grow_width = 1}}),
}), 'p2')
local container = ui.create(ui.panel({layout = {direction = 'row', grow_width = 1, grow_height = 1}}), 'c')
container:add_child(p1)
container:add_child(p2)

base.wait(100, function()
    row.array = 20
    column.array = 20
end)
