-- A million one-shot timers at once, on the framework's wheel and on the
-- host's own timers, each run repeating every 1,001,002 ms.
local host = require 'host'
local profiler = require 'Res/script/common/base/profiler'

base.set_timer_warning(1)

local BUCKETS, PER_BUCKET = 1000, 1000
local PERIOD = BUCKETS * PER_BUCKET + PER_BUCKET + 2

local function run(label, wait)
    for i = 1, BUCKETS do
        local sum = 0
        for j = 1, PER_BUCKET do
            wait(i * PER_BUCKET + j, function() sum = sum + j end)
        end
        wait(i * PER_BUCKET + PER_BUCKET + 1, function() print(label, 'result', sum) end)
    end
    base.wait(PERIOD, function() run(label, wait) end)
end

local watch = profiler.new()
watch:start()
run('framework timers', base.wait)
watch:finish()
print(string.format('base.wait 创建耗时 : %f ms', watch:get_used()))
watch:reset()
run('host timers', host.timer)
watch:finish()
print(string.format('host.timer 创建耗时 : %f ms', watch:get_used()))
