-- Five buttons sliding right together, each along its own curve.
local host = require 'host'
include 'test.sleep'

local curves = {a = false, b = 'ease', c = 'ease_in', d = 'ease_out', e = 'ease_in_out'}
local names = {'a', 'b', 'c', 'd', 'e'}
local buttons = {}
for i, name in ipairs(names) do
    local transition = {time = 1000}
    if curves[name] then transition.func = curves[name] end
    buttons[i] = {
        id = name, type = 'button', color = 'rgba(255, 255, 0, 1)',
        layout = {position = {0, (i - 1) * 120}, width = 100, height = 100},
        transition = {position = transition},
    }
end
host.add_control('', json.encode({
    id = 'test_transition', type = 'panel', color = 'rgba(255, 255, 255, 1)',
    image = 'image/loading/loading_pic/1.png',
    layout = {width = 800, height = 500, row_self = 'center', col_self = 'center'},
    children = buttons,
}))
log.info('test transition')

execute(function()
    sleep(5)
    for i, name in ipairs(names) do
        host.set_layout(name, json.encode({position = {500, (i - 1) * 120}}))
    end
end)
