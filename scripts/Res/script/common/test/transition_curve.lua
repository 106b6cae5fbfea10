-- A label moving between the centre and the top right corner every second,
-- each way along a curve through its own anchors.
local ui = base.ui

local outward = {time = 200, func = 'curve', anchors = {{1200, 425}, {1500, 225}}}
local back = {time = 200, func = 'curve', anchors = {{1500, 225}, {1200, 425}}}

local _, bind = ui.create(ui.label({
    layout = {width = 100, height = 100, row_self = 'center', col_self = 'center'},
    transition = {position = outward},
    bind = {layout = {row_self = 'row_self', col_self = 'col_self'}, transition = {position = 'transition'}},
}), 'l')

local away = false
base.loop(1000, function()
    away = not away
    bind.transition = away and outward or back
    bind.row_self = away and 'end' or 'center'
    bind.col_self = away and 'start' or 'center'
end)
