-- Promises, functions run as promises and joins, checking themselves.
local check_module = require 'base.example.check'
local check, parts_of = check_module.check, check_module.parts

local co = coroutine

local examples = {}

-- A set value never changes: a later try_set is refused.
function examples.promise_example1()
    local p = co.promise()
    base.wait(2000, function() p:try_set('123') end)
    base.wait(5000, function() p:try_set('456') end)
    local value, err = p:co_get()
    log.info('promise_example1', value, err)
    check(value == '123' and err == nil, 'promise_example1: the first wait gives 123')
    co.sleep(4000)
    value, err = p:co_get()
    log.info('promise_example1', value, err)
    check(value == '123' and err == nil, 'promise_example1: the value stays 123')
end

-- A second set raises, a second try_set is refused.
function examples.promise_example2()
    local p = co.promise()
    base.wait(1000, function() p:set(1) end)
    base.wait(2000, function()
        xpcall(function() p:set(2) end, function(e) log.info(e) end)
    end)
    base.wait(2000, function()
        xpcall(function() p:try_set(2) end, function(e) log.info(e) end)
    end)
end

-- Reading without waiting: "empty" before the task ends, its result after.
function examples.promise_example3()
    local parts = parts_of()
    local p = co.as_promise(function()
        co.sleep(3000)
        return 1
    end)
    base.wait(2000, parts.part(function()
        local value, err = p:get()
        log.info('2000', value, err)
        check(value == nil and err == 'empty', 'promise_example3: empty at 2000 ms')
    end))
    base.wait(4000, parts.part(function()
        local value, err = p:get()
        log.info('4000', value, err)
        check(value == 1 and err == nil, 'promise_example3: 1 at 4000 ms')
    end))
    local value, err = p:co_get()
    log.info('3000', value, err)
    check(value == 1 and err == nil, 'promise_example3: the wait gives 1')
    parts.join()
end

local function text(value)
    if value == nil then return 'nil' end
    return tostring(value)
end

-- Ten tasks ending one second apart, the eighth failing, under three joins.
function examples.promise_example4()
    local parts = parts_of()
    local counter = 0
    local tasks = {}
    for i = 1, 10 do
        tasks[i] = co.as_promise(function()
            co.sleep(1000 * i)
            counter = counter + 1
            check(counter == i, 'promise_example4: task ' .. i .. ' ran in its turn')
            log.info(i)
            if i == 8 then error('8') end
            return i
        end)
    end
    local all_finish = co.multi_promise(tasks, 'all_finish')
    local any_finish = co.multi_promise(tasks, 'any_finish')
    local any_failed = co.multi_promise(tasks)
    co.async(parts.part(function()
        local i, err = any_finish:co_get()
        log.info(string.format('multi_pro_any_finish finish, i: %s, err: %s', text(i), text(err)))
        check(counter == 1, 'promise_example4: any_finish after the first task')
    end))
    co.async(parts.part(function()
        local i, err = any_failed:co_get()
        log.info(string.format('multi_pro_any_failed, i: %s, err: %s', text(i), text(err)))
        check(counter == 8, 'promise_example4: any_failed at the failure of task 8')
    end))
    co.async(parts.part(function()
        local i, err = all_finish:co_get()
        log.info(string.format('multi_pro_all_finish finish, i: %s, err: %s', text(i), text(err)))
        check(counter == 10, 'promise_example4: all_finish after the last task')
    end))
    any_finish:co_get()
    any_failed:co_get()
    all_finish:co_get()
    log.info('promise_example4 finish')
    check(counter == 10, 'promise_example4: ten tasks ran')
    parts.join()
end

return examples
