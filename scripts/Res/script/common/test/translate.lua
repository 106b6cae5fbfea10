-- A label at its parent's far corner, moved back by half its own size.
local ui = base.ui

ui.create(ui.panel({
    name = '测试', layout = {grow_width = 0.5, grow_height = 0.5},
    ui.label({layout = {grow_width = 0.3, grow_height = 0.3, col_self = 'end', row_self = 'end',
                        translate = {-0.5, -0.5}}}),
}), 'test')
