-- Five model views side by side, each draggable.
local host = require 'host'

local children = {}
for i = 1, 5 do
    children[i] = {
        id = 'scene' .. i, type = 'scene', enable_drag = true, model = {name = 'model/hero/hero_1'},
        color = 'rgba(' .. math.random(0, 255) .. ', 0, 0, 1)',
        layout = {grow_width = 1, grow_height = 1},
    }
end
host.add_control('', json.encode({
    id = 'container', type = 'panel', image = 'image/loading/loading_pic/1.png',
    layout = {grow_width = 1, grow_height = 1, direction = 'row'},
    children = children,
}))
