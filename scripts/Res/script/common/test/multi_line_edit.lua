-- A multi-line input beside a single-line one.
local ui = base.ui

ui.create(ui.input({
    font = {size = 20, align = 'left', multi_line = true},
    layout = {width = 500, height = 500, position = {0, 0}},
}), 'edit')
ui.create(ui.input({
    font = {size = 20, align = 'left'},
    layout = {width = 500, height = 100, position = {600, 0}},
}), 'edit2')
