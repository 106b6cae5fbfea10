-- Acceptance suite of the declarative components: the entry. It keeps the
-- logger and print function it found, puts a printing proxy in their place,
-- defines the assertion and runs the scene modules one after another, each
-- under its own protected call.

log_ = log
print_ = print

local proxy = {}
function proxy.error(message, ...)
    print_(debug.traceback())
    print_(message)
    return log_.error(message, ...)
end
-- Any other level: print the message as it stands, then log through the
-- logger's member of the same name. Members stored later are used as stored.
setmetatable(proxy, {__index = function(_, level)
    return function(message, ...)
        print_(message)
        return log_[level](message, ...)
    end
end})

log = proxy
print = proxy.info

function check(condition, message, ...)
    message = message or ''
    if condition then
        log.infof('[Check]: ' .. message, ...)
        return
    end
    local text = '[Check Failed]: ' .. message
    if select('#', ...) > 0 then text = string.format(text, ...) end
    print(text)
    log_.error(text)
    error(text, 2)
end

function await_until(predicate)
    while not predicate() do
        print('YYYYYYYYYYYYYY')
        coroutine.yield()
    end
end

local function frame(what, name)
    return '--------------  [' .. what .. ']: ' .. name .. '  -------------'
end

-- The host's repeating timer: period in milliseconds and a callback given
-- the timer's handle (`remove` ends it).
local function host_loop(ms, callback)
    local timer = rawget(_G, 'host_timer')
    if type(timer) ~= 'table' or type(timer.loop) ~= 'function' then
        error('the host has no repeating timer')
    end
    return timer.loop(ms, callback)
end

function auto_test_co(names)
    local running = {}
    for _, name in ipairs(names) do
        running[#running + 1] = coroutine.create(function()
            log.info(frame('Begin Test', name))
            require(name)
            log.info(frame('End Test', name))
        end)
    end
    host_loop(16, function(timer)
        local still = {}
        for _, co in ipairs(running) do
            coroutine.resume(co)
            if coroutine.status(co) ~= 'dead' then still[#still + 1] = co end
        end
        running = still
        if #running == 0 then timer:remove() end
    end)
end

function auto_test(names)
    for _, name in ipairs(names) do
        xpcall(function()
            log.info(frame('Begin Test', name))
            require(name)
            log.info(frame('End Test', name))
        end, function()
            log.error(frame('Error', name))
        end)
    end
end

auto_test {
    'general_usage',
    'extend',
    'part',
    'simple_panel',
    'template',
    'event',
    'prop',
    'move_ctrl',
    'compatibility',
    'lua_prototype',
    -- 'cxx_component',
    'dynamic_ctrl',
}
