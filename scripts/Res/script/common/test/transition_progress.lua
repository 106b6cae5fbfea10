-- A progress bar filling over 100 ms; later writes of the same value
-- change nothing.
local ui = base.ui

local _, bind = ui.create(ui.progress({
    progress = 0, layout = {width = 500, height = 50},
    transition = {progress = {time = 100, func = 'ease_in'}},
    bind = {progress = 'p'},
}), 'p')

base.loop(1000, function() bind.p = 1 end)
