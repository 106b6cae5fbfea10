-- A bold font written as a number.
local ui = base.ui
local co = require 'Res/script/common/base/co'
local sleep = co.wrap(base.wait)

local _, bind = ui.create(ui.label({
    text = '据了解了解来看', layout = {width = -1, height = -1},
    font = {size = 30}, bind = {font = {bold = 'bold'}},
}), 'label')

co.async(function()
    sleep(1)
    bind.bold = 1
end)
