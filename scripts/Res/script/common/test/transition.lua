-- Transitions of position, size, opacity and show state whose times grow
-- step by step.
local host = require 'host'
include 'test.sleep'

host.add_control('', json.encode({
    id = 'test_transition', type = 'panel', color = 'rgba(255, 255, 255, 1)',
    image = 'image/loading/loading_pic/1.png',
    layout = {width = 500, height = 500, row_self = 'center', col_self = 'center'},
    transition = {position = {time = 2}},
    children = {
        {id = 'a', type = 'button', color = 'rgba(255, 255, 0, 1)',
         layout = {width = 100, height = 100},
         transition = {size = {time = 5}, position = {time = 5}}},
    },
}))
log.info('test transition')

execute(function()
    sleep(5)
    for i = 1, 100 do
        local t = 100 * i
        host.set_transition('test_transition', json.encode({position = {time = t}}))
        host.set_transition('a', json.encode({
            position = {time = t}, size = {time = t}, opacity = {time = t}, show = {time = t},
        }))
        if i % 2 == 0 then
            host.set_layout('a', json.encode({width = 500, height = 500}))
            host.show('a', true)
            host.set_layout('test_transition', json.encode({row_self = 'start'}))
            print('1')
        else
            host.set_layout('a', json.encode({width = 200, height = 200}))
            host.show('a', false)
            host.set_layout('test_transition', json.encode({row_self = 'end'}))
            print('2')
        end
        sleep(i / 10)
    end
end)
