-- The runner of the self-checking examples over examples of its own: a
-- check that fails in any kind of place an example leaves behind (a timer
-- callback, a watcher coroutine, a task, a host reply) reaches the join.
local t = require 'testing'
local testhost = require 'testhost'
local waiting = require 'waiting'
local host = require 'host'
require 'base.example.main'
local example_check = require 'base.example.check'
local check, parts_of = example_check.check, example_check.parts

local co = coroutine

-- The join's line, once it came.
local function join_line()
    for _, line in ipairs(testhost.logs()) do
        if line.text:find('^unit test multi_pro finish') then return line.text end
    end
end

local function run(examples)
    testhost.clear_logs()
    base.unit_test({examples})
    t.truthy(waiting.frames_until(join_line, 3000, 1), 'the join ends')
    return join_line()
end

local function texts()
    local list = {}
    for _, line in ipairs(testhost.logs()) do list[#list + 1] = line.text end
    return list
end

local function has_line(text)
    for _, line in ipairs(texts()) do
        if line == text then return true end
    end
    return false
end

t.case('every example begins and finishes; the join ends empty after the last', function()
    local line = run({
        at_once = function() check(true) end,
        later = function() co.sleep(300) end,
    })
    t.eq(line, 'unit test multi_pro finish\tnil\tnil')
    for _, name in ipairs({'at_once', 'later'}) do
        t.truthy(has_line('unit test [' .. name .. '] begin'), name)
        t.truthy(has_line('unit test [' .. name .. '] finish'), name)
    end
end)

local failing = {
    {'its own body', function() check(false, 'own body failed') end, 'own body failed'},
    {'a timer callback', function()
        local parts = parts_of()
        base.wait(100, parts.part(function() check(false, 'timer check failed') end))
        parts.join()
    end, 'timer check failed'},
    {'a watcher coroutine', function()
        local parts = parts_of()
        co.async(parts.part(function()
            co.sleep(50)
            check(false, 'watcher check failed')
        end))
        parts.join()
    end, 'watcher check failed'},
    {'a task', function()
        local parts = parts_of()
        parts.task(co.as_promise(function()
            co.sleep(50)
            check(false, 'task check failed')
        end))
        parts.join()
    end, 'task check failed'},
    {'a host timer callback', function()
        local parts = parts_of()
        host.timer(80, parts.part(function() check(false, 'host timer check failed') end))
        parts.join()
    end, 'host timer check failed'},
    {'a host reply', function()
        local parts = parts_of()
        -- Nothing listens on the discard port: the reply comes with a transport error.
        host.http_request({url = 'http://127.0.0.1:9/', output = host.output_stream()},
            parts.part(function(code) check(code == 0, 'reply check failed') end))
        parts.join()
    end, 'reply check failed'},
}

t.case('a failed check in each kind of place ends the join with its error, at once', function()
    for _, case in ipairs(failing) do
        local line = run({failing = case[2], slow = function() co.sleep(15000) end})
        t.truthy(line:find(case[3], 1, true), case[1] .. ': ' .. line)
        t.truthy(not has_line('unit test [failing] finish'), case[1])
        t.truthy(not has_line('unit test [slow] finish'), case[1] .. ': the join did not wait for the rest')
    end
end)

t.case('an example still running after 20000 ms ends the join with "timeout"', function()
    local line = run({stuck = function() co.sleep(30000) end})
    t.eq(line, 'unit test multi_pro finish\tnil\ttimeout')
end)

t.done()
