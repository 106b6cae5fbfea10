-- A row: a label as wide as its text, and a square button at the row's end.
local ui = base.ui

ui.create(ui.panel({
    layout = {grow_width = 1, height = 100},
    ui.label({text = 'jljlkjlkjlk', layout = {grow_height = 1, width = -1}}),
    ui.button({layout = {row_self = 'end', ratio = {1, 1}, grow_height = 1}}),
}), 'title')
