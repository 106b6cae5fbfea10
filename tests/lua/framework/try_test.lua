-- try with catch and finally, FINALLY_RETURN and try_wrap.
local t = require 'testing'
local module = require 'Res/script/common/base/try'

local function outcome(record)
    local r = table.pack(pcall(try, record))
    return r
end

t.case('the module and the globals share the same values', function()
    t.eq({module.try == try, module.try_wrap == try_wrap, module.FINALLY_RETURN == FINALLY_RETURN},
        {true, true, true})
end)

t.case('results, catch and finally as the function ends or fails', function()
    local log
    local function note(what) log[#log + 1] = what end
    local original
    local function failing() original = Exception:make('boom') error(original) end
    local cases = {
        {name = 'results pass through, catch is not called',
         record = {function() return 1, 2, 3 end, catch = function() note('catch') end,
                   finally = function() note('finally') end},
         expect = {true, 1, 2, 3, n = 4}, log = {'finally'}},
        {name = 'a catch returning nothing swallows; finally replaces the results',
         record = {function() error('123') end, catch = function() note('catch') end,
                   finally = function() note('finally') return FINALLY_RETURN, '456' end},
         expect = {true, '456', n = 2}, log = {'catch', 'finally'}},
        {name = 'a swallowed failure gives one absent value',
         record = {function() error('x') end, catch = function() return false end},
         expect = {true, nil, n = 2}, log = {}},
        {name = 'finally returning other values leaves the results',
         record = {function() return 'kept' end, finally = function() return 'ignored' end},
         expect = {true, 'kept', n = 2}, log = {}},
        {name = 'FINALLY_RETURN alone returns nothing',
         record = {function() return 'dropped' end, finally = function() return FINALLY_RETURN end},
         expect = {true, n = 1}, log = {}},
        {name = 'a catch returning another value raises it unconverted',
         record = {function() error('x') end, catch = function() return 'replacement' end},
         expect = {false, 'replacement', n = 2}, log = {}},
    }
    for _, c in ipairs(cases) do
        log = {}
        t.eq(outcome(c.record), c.expect, c.name)
        t.eq(log, c.log, c.name)
    end
    log = {}
    local r = outcome({failing, catch = function(e) note(e == original) return e end})
    t.eq({r[1], r[2] == original, log}, {false, true, {true}}, 'the error itself stays pending')
end)

t.case('errors become exceptions; catch and finally errors become the pending error', function()
    local r = outcome({function() error('plain', 0) end})
    t.eq({r[1], r[2].msg, r[2].class == Exception}, {false, 'plain', true})
    local first = r[2].traceback:match('^stack traceback:\n\t([^\n]*)')
    t.eq(first, "[C]: in function 'error'")

    local finally_ran = false
    r = outcome({function() error('body') end, catch = function() error('in catch', 0) end,
                 finally = function() finally_ran = true end})
    t.eq({r[1], r[2].msg, finally_ran}, {false, 'in catch', true})

    r = outcome({function() error('body', 0) end, finally = function() error('in finally', 0) end})
    t.eq({r[1], r[2].msg}, {false, 'in finally'})
    r = outcome({function() return 1 end, finally = function() error('late', 0) end})
    t.eq({r[1], r[2].msg}, {false, 'late'})
end)

t.case('the rethrown exception answers for the fields of the first', function()
    local r = outcome({
        function() local e = Exception:make('first') e.extra = 'value' error(e) end,
        catch = function(e) throw(e) end,
        finally = function() return FINALLY_RETURN, 'not used' end,
    })
    t.eq({r[1], r[2].msg, r[2].extra, r[2].previous_exception.msg},
        {false, 'rethrow exception', 'value', 'first'})
end)

t.case('arguments from args (up to n or its length) or from the record', function()
    local function pack(...) return table.pack(...) end
    local cases = {
        {{pack, 1, 2, 3}, {1, 2, 3, n = 3}},
        {{pack, args = {1, nil, 3, n = 4}}, {1, nil, 3, nil, n = 4}},
        {{pack, args = {'a', 'b'}}, {'a', 'b', n = 2}},
        {{pack, 'ignored', args = {}}, {n = 0}},
        {{pack}, {n = 0}},
    }
    for i, c in ipairs(cases) do t.eq(try(c[1]), c[2], 'case ' .. i) end
end)

t.case('an argument count beyond the stack raises; one below 1 passes nothing', function()
    local function pack(...) return table.pack(...) end
    local function length(n) return setmetatable({pack, 'a'}, {__len = function() return n end}) end
    for _, c in ipairs({
        {'a count past 32 bits', {pack, args = {n = (1 << 32) + 1}}, 'too many arguments'},
        {'the largest count', {pack, args = {n = math.maxinteger}}, 'too many arguments'},
        {'a length past 32 bits', length((1 << 32) + 3), 'too many arguments'},
        {'a negative count', {pack, args = {'a', n = -1}}, {n = 0}},
        {'the lowest length', length(math.mininteger), {n = 0}},
    }) do
        if type(c[3]) == 'string' then
            t.raises(function() try(c[2]) end, c[3])
        else
            t.eq(try(c[2]), c[3], c[1])
        end
    end
end)

t.case('a record without a function raises an exception', function()
    for _, record in ipairs({{}, {'not a function'}}) do
        local r = outcome(record)
        t.eq({r[1], r[2].msg, r[2].is_exception}, {false, '找不到try的实现函数', true})
    end
end)

t.case('try_wrap runs try with its record on every call', function()
    local count = 0
    local f = try_wrap({function(a) count = count + 1 return count, a end, 'given'})
    t.eq({f('not used')}, {1, 'given'})
    t.eq({f()}, {2, 'given'})
end)

t.case('body, catch and finally may each suspend the coroutine', function()
    local steps = {}
    local thread = coroutine.create(function()
        return try({
            function()
                steps[#steps + 1] = coroutine.yield('in body')
                error('after resume', 0)
            end,
            catch = function(e)
                steps[#steps + 1] = e.msg .. '/' .. coroutine.yield('in catch')
            end,
            finally = function()
                steps[#steps + 1] = coroutine.yield('in finally')
                return FINALLY_RETURN, 'result'
            end,
        })
    end)
    t.eq({coroutine.resume(thread)}, {true, 'in body'})
    t.eq({coroutine.resume(thread, 'b')}, {true, 'in catch'})
    t.eq({coroutine.resume(thread, 'c')}, {true, 'in finally'})
    t.eq({coroutine.resume(thread, 'f')}, {true, 'result'})
    t.eq(steps, {'b', 'after resume/c', 'f'})

    local wrapped = coroutine.wrap(try_wrap({function() return coroutine.yield('w') + 1 end}))
    t.eq(wrapped(), 'w')
    t.eq(wrapped(41), 42)
end)

t.done()
