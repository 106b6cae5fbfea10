-- The sample map: what a map script sees right after the framework's start-up.
local argv = require 'Res/script/common/base/argv'
local profiler = require 'Res/script/common/base/profiler'

local watch = profiler.new()
watch:start()

log.infof('sample map loaded in a %s state', argv.has('editor_server_debug') and 'debugging' or 'plain')
log.infof('guarded host callbacks so far: %d', base.callback_info().callback)

-- A host callback stored in the guarded table: its errors are reported by
-- base.error and never reach the host.
game_events.on_key_down = function(key)
    log.info('key down: ' .. tostring(key))
end

local frames = 0
game_events.on_update = function(delta)
    frames = frames + 1
    if frames == 1 then
        printf('first frame after %.3f s', delta)
    end
end

watch:finish()
log.infof('sample map ready (%d ms)', watch:get_used())
