-- Map updates by broadcast: "A" with a callback, "B" in a coroutine. A
-- result shows only when an answer to the request arrives.
local update = require 'base.update'

local MAPS = {'lobby_map'}

local function show(ok, message)
    if ok then
        print('更新成功')
    else
        print('更新失败, 错误信息', message)
    end
end

base.game:event('按键-按下', function(_, key)
    if key == 'A' then
        print('start')
        update.start({maps = MAPS, on_finish = show})
    elseif key == 'B' then
        coroutine.async(function()
            print('start async')
            show(update.start_async({maps = MAPS}))
            print('end')
        end)
    end
end)
