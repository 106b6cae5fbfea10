-- Padding and margins as fractions of the parent.
local ui = base.ui

ui.create(ui.panel({
    layout = {width = 350, height = 350, direction = 'col', padding_percent = 0.02},
    enable_scroll = true, array = 10,
    ui.button({layout = {col_self = 'start', row_self = 'start', margin_percent = 0.02,
                         grow_width = 0.96, grow_height = 0.2}}),
}), 'panel')
