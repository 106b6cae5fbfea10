-- Repeated labels each moved by a fifth of its width; all removed at
-- 2000 ms and ten built from the template at 4000 ms.
local ui = base.ui
local co = require 'Res/script/common/base/co'
local sleep = co.wrap(base.wait)

local _, bind = ui.create(ui.panel({
    layout = {grow_width = 0.5, grow_height = 0.5, direction = 'row'},
    array = 5, bind = {array = 'array'},
    ui.label({layout = {margin = 5, grow_width = 1, grow_height = 1, translate = {0.2, 0}}}),
}), 'p')

co.async(function()
    sleep(2000)
    bind.array = 0
    sleep(2000)
    bind.array = 10
end)
