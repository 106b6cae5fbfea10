-- A half-transparent red square over a picture.
local host = require 'host'

host.add_control('', json.encode({
    id = 'alpha_blend', type = 'panel', image = 'image/loading/loading_pic/1.png',
    layout = {position = {0, 0}, width = 500, height = 500},
    children = {
        {id = 'alpha_blend_square', type = 'panel', color = 'rgba(255, 0, 0, 1)', opacity = 0.5,
         layout = {position = {100, 100}, width = 300, height = 300}},
    },
}))
