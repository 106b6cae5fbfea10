-- A drag handler bound per element; when the list shrinks to five, the
-- handlers of elements 6 to 10 go with them.
local ui = base.ui

local _, bind = ui.create(ui.panel({
    layout = {grow_width = 0.8, grow_height = 0.2, direction = 'row'},
    array = 10, bind = {array = 'array'},
    ui.label({
        enable_drag = true, layout = {grow_width = 1, grow_height = 1, margin = 5},
        bind = {event = {on_drag = 'on_drag'}},
    }),
}), 'panel')

local function set_handlers(count)
    for i = 1, count do
        bind.on_drag[i] = function() print(string.format('%d is draged', i)) end
    end
end

set_handlers(10)
base.wait(1000, function()
    bind.array = 5
    set_handlers(5)
end)
