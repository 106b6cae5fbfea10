-- A coroutine that waits a second a hundred times on the host's timers.
local host = require 'host'

coroutine.async(function()
    for i = 1, 100 do
        host.wait(1000)
        print(i, os.date('%Y_%m_%d_%H_%M_%S'))
    end
end)
