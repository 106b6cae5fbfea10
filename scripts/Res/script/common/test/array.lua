-- Repeated elements inside repeated elements: ten rows of ten cells, all
-- removed at 100 ms and built again from the template at 200 ms.
local ui = base.ui
local co = require 'Res/script/common/base/co'
local sleep = co.wrap(base.wait)

local _, bind = ui.create(ui.panel({
    layout = {direction = 'col', grow_width = 1, grow_height = 1},
    array = 10, bind = {array = 'row'},
    ui.panel({
        layout = {margin = 15, grow_width = 1, grow_height = 1, direction = 'row'},
        array = 10, bind = {array = 'col'},
        ui.panel({layout = {grow_width = 1, grow_height = 1, margin = 5}}),
    }),
}), 'array')

co.async(function()
    sleep(100)
    bind.row = 0
    sleep(100)
    bind.row = 10
end)
