-- The call tree of creating a panel with a hundred repeated children.
local tracer = require 'Res/script/common/base/tracer'
local ui = base.ui

local trace = tracer.new()
trace:start()
ui.create(ui.panel({
    color = 'rgb(255, 0, 0)', array = 100,
    layout = {grow_width = 0.5, grow_height = 0.5},
    ui.panel({color = 'rgb(0, 255, 0)', layout = {width = 500, height = 500}}),
}), 'cui')
trace:finish()
