-- The sample map: what a map script sees right after the framework's start-up.
local argv = require 'Res/script/common/base/argv'
local profiler = require 'Res/script/common/base/profiler'

local watch = profiler.new()
watch:start()

log.infof('sample map loaded in a %s state', argv.has('editor_server_debug') and 'debugging' or 'plain')
log.infof('guarded host callbacks so far: %d', base.callback_info().callback)

-- The framework raises the host's callbacks as game events on the facade.
base.game:event('按键-按下', function(_, key)
    log.info('key down: ' .. tostring(key))
end)

-- Timers run on the frame clock the host's frames advance.
local ticks = 0
base.loop(1000, function()
    ticks = ticks + 1
    log.infof('one second of frame time more: %d', ticks)
end)

-- A coroutine that sleeps on the frame clock.
local co = require 'Res/script/common/base/co'
co.async(function()
    co.sleep(500)
    log.infof('half a second after loading, at frame millisecond %d', base.clock())
end)

watch:finish()
log.infof('sample map ready (%d ms)', watch:get_used())
