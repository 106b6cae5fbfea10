-- The scaffold of the timed scenes: it takes over the frame callback and
-- runs one function at a time as a coroutine that waits with `sleep`.
--   execute(f): runs f at once as the coroutine (dropping one that waits);
--   sleep(seconds): inside f, waits that long (a wait never ends between
--   frames; what a frame brings beyond the wait is not carried over).
local running = nil   -- the coroutine, or nil
local wait = 0        -- seconds it last asked to wait
local elapsed = 0     -- seconds summed since the last resume

local function resume(co)
    local ok, value = coroutine.resume(co)
    if running ~= co then return end   -- it called execute: the new one runs
    if not ok then
        log.alert(tostring(value))
        running = nil
    elseif coroutine.status(co) == 'dead' or value == nil then
        running = nil
    else
        wait = value
    end
end

function execute(f)
    local co = coroutine.create(f)
    running = co
    resume(co)
end

function sleep(seconds)
    coroutine.yield(seconds)
end

game_events = {
    on_update = function(seconds)
        if running == nil then return end
        elapsed = elapsed + seconds
        if elapsed < wait then return end
        elapsed = 0
        resume(running)
    end,
}
