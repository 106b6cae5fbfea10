-- The host's resolutions as a list to click; a click switches to one.
local host = require 'host'

local function current_text()
    local width, height = host.resolution()
    return 'current : ' .. width .. ' * ' .. height
end

host.add_control('', json.encode({
    id = 'container', type = 'panel', color = 'rgba(255, 0, 0, 0.5)',
    layout = {width = 500, height = 800, direction = 'col'},
    children = {
        {id = 'current_resolution', type = 'label', text = current_text(),
         layout = {grow_width = 1, grow_height = 1, margin = 5}},
    },
}))

local choices = {}
for i, size in ipairs(host.resolutions()) do
    local width, height = size[1], size[2]
    log.info(width, height)
    local id = 'resolution' .. i
    choices[id] = size
    host.add_control('container', json.encode({
        id = id, type = 'label', text = width .. ' * ' .. height, color = 'rgba(0, 0, 255, 0.5)',
        static = false, layout = {grow_width = 1, grow_height = 1, margin = 5},
    }))
    host.subscribe(id, 'on_click')
end

ui_events = {
    on_click = function(id)
        local size = choices[id]
        if size then host.set_resolution(size[1], size[2]) end
    end,
}
game_events = {
    on_screen_resolution_changed = function()
        host.set_text('current_resolution', current_text())
    end,
}
