-- A ring progress that grows by 0.1 a second and starts over past 1.2.
local ui = base.ui

local _, bind = ui.create(ui.progress({
    progress_type = 'counter_clockwise', progress = 0.1,
    layout = {width = 500, height = 500},
    bind = {progress = 'p'},
}))

local value = 0.1
base.loop(1000, function()
    value = value + 0.1
    if value > 1.2 + 1e-9 then value = 0 end
    bind.p = value
end)
