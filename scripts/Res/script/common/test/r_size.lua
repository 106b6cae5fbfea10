-- Labels sized as fractions of the screen resolution, following two
-- changes of it.
local ui = base.ui
local host = require 'host'

local function row(height)
    return ui.label({layout = {r_width = 0.1, r_height = height, margin = 5}})
end
ui.create(ui.panel({
    layout = {width = -1, height = -1, direction = 'col'},
    row(0.1), row(0.2), row(0.3),
}), 'panel')

base.wait(3000, function() host.set_resolution(800, 600) end)
base.wait(6000, function() host.set_resolution(1600, 900) end)
