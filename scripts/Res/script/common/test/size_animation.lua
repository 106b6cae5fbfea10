-- A panel growing to 800 x 800 and back to 500 x 500 every two seconds.
local ui = base.ui
local co = require 'Res/script/common/base/co'
local sleep = co.wrap(base.wait)

local _, bind = ui.create(ui.panel({
    layout = {width = 500, height = 500},
    transition = {position = {time = 100}, size = {time = 100}},
    bind = {layout = {width = 'w', height = 'h'}},
    ui.label({layout = {grow_width = 0.5, grow_height = 0.5}}),
}), 'p')

co.async(function()
    while true do
        sleep(2000)
        local size = bind.w == 500 and 800 or 500
        bind.w = size
        bind.h = size
    end
end)
