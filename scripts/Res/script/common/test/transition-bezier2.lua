-- A red bar that jumps and a grey one that follows it over 200 ms.
local host = require 'host'
include 'test.sleep'

host.add_control('', json.encode({
    id = 'test', type = 'panel', color = 'rgba(255, 255, 255, 1)',
    layout = {width = 500, height = 50},
    children = {
        {id = 'hp1', type = 'label', color = 'rgba(255, 0, 0, 1)', z_index = 2,
         layout = {grow_width = 1, grow_height = 1, margin = 5, row_self = 'start'}},
        {id = 'hp2', type = 'label', color = 'rgba(100, 100, 100, 1)',
         layout = {grow_width = 1, grow_height = 1, margin = 5, row_self = 'start'},
         transition = {size = {time = 200, func = 'ease_in'}}},
    },
}))

execute(function()
    local width = 1
    while true do
        for _, id in ipairs({'hp1', 'hp2'}) do
            host.set_layout(id, json.encode({grow_width = width}))
        end
        sleep(0.5)
        width = width - 0.2
        if width < 0.01 then width = 1 end
    end
end)
