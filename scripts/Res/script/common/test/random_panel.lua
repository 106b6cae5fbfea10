-- A hundred small panels at random places inside a panel that scrolls
-- along its row.
local ui = base.ui

local p = ui.create(ui.panel({
    layout = {grow_width = 0.5, grow_height = 0.5},
    enable_scroll = true, scroll_direction = 'horizontal',
}), 'p')
for i = 1, 100 do
    local child = ui.create(ui.panel({
        layout = {width = 100, height = 20, position = {math.random(1, 3000), math.random(1, 450)}},
    }), 'child_' .. i)
    p:add_child(child)
end
