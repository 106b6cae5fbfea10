-- A repeating host timer counting every 2000 ms until "A" is pressed.
local host = require 'host'

local count = 0
local timer = host.loop(2000, function()
    count = count + 1
    print(count)
end)

base.game:event('按键-按下', function(_, key)
    if key ~= 'A' then return end
    print('stop!')
    print('sum', count)
    timer:remove()
end)
