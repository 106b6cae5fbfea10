-- A panel added into another, and both rectangles logged at 1000 ms.
local ui = base.ui

local p1 = ui.create(ui.panel({layout = {width = 500, height = 500}}), 'p1')
local p2 = ui.create(ui.panel({layout = {width = 100, height = 100, relative = {100, 100}}}), 'p2')
p1:add_child(p2)

base.wait(1000, function()
    for _, control in ipairs({p1, p2}) do
        local x, y, width, height = control:rect()
        log.alert(x, y, width, height)
    end
end)
