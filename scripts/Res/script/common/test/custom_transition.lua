-- Two buttons crossing from side to side every two seconds, one along a
-- four-number easing curve, one linearly.
require 'Res/script/common/base/p_ui/btn'
local ui = base.ui

local function button(func)
    return ui.button({
        layout = {width = 100, height = 100, margin = 10, row_self = 'start'},
        transition = {position = {time = 1500, func = func}},
        bind = {layout = {row_self = 'row_self'}},
    })
end
local _, bind = ui.create(ui.panel({
    layout = {grow_width = 1, grow_height = 1, direction = 'col', row_content = 'start'},
    button({0.04, 1.14, 0.98, -0.04}), button('linear'),
}), 'p')

local at_end = false
base.loop(2000, function()
    at_end = not at_end
    bind.row_self = at_end and 'end' or 'start'
end)
