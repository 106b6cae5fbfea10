-- The host's key names as keys go down and up.
local host = require 'host'

host.add_control('', json.encode({
    id = 'text', type = 'label', text = '请按下某个按键',
    font = {color = 'rgba(255, 0, 0, 1)', size = 20},
    layout = {width = 500, height = 500},
}))

game_events = {
    on_key_down = function(key) host.set_text('text', key .. ' 按下') end,
    on_key_up = function(key) host.set_text('text', key .. ' 松开') end,
}
