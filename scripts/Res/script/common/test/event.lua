-- Clicks on nested controls and on a static control, which hears only its
-- first click.
local host = require 'host'

host.add_control('', json.encode({
    id = 'grandparent', type = 'panel', color = '#FF0000', static = false,
    layout = {position = {0, 0}, width = 500, height = 500},
    children = {
        {id = 'parent', type = 'panel', color = '#00FF00', static = false,
         layout = {position = {100, 100}, width = 300, height = 300},
         children = {
             {id = 'child', type = 'button', color = '#0000FF', static = false,
              layout = {position = {100, 100}, width = 100, height = 100}},
         }},
    },
}))
host.add_control('', json.encode({
    id = 'static_control', type = 'button', color = '#333333', static = true, z_index = 20,
    layout = {position = {250, 250}, width = 50, height = 50},
}))
for _, id in ipairs({'grandparent', 'parent', 'child', 'static_control'}) do
    host.subscribe(id, 'on_click')
end

ui_events = {
    on_click = function(id)
        log.info(id .. ' is clicked')
        if id == 'static_control' then host.unsubscribe(id, 'on_click') end
    end,
}
