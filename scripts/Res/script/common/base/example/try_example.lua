-- try with catch and finally, checking itself.
local check = require('base.example.check').check

local examples = {}

function examples.try_example1()
    local ran, caught, finished = false, false, false
    local a, b, c = try {
        function()
            ran = true
            return 1, 2, 3
        end,
        catch = function() caught = true end,
        finally = function() finished = true end,
    }
    check(ran and finished and not caught, 'try_example1: the function and the finally ran, the catch did not')
    check(a == 1 and b == 2 and c == 3, 'try_example1: the results pass through')
end

function examples.try_example2()
    local result = try {
        function(argument)
            check(argument == '123', 'try_example2: the argument reaches the function')
            error(argument)
        end,
        '123',
        catch = function() end,
        finally = function() return FINALLY_RETURN, '456' end,
    }
    check(result == '456', 'try_example2: the finally gives the result')
end

function examples.try_example3()
    local raised
    xpcall(function()
        try {
            function(argument)
                check(argument == '123', 'try_example3: the argument reaches the function')
                local e = Exception:make('123')
                e.ddd = 1
                error(e)
            end,
            '123',
            catch = function(e) throw(e) end,
            finally = function() return FINALLY_RETURN, '456' end,
        }
    end, function(e) raised = e end)
    check(raised ~= nil, 'try_example3: an error left after the catch is raised')
    check(raised.ddd == 1, 'try_example3: the wrapper answers for the field of the first exception')
end

return examples
