-- Exceptions and their rethrow, checking themselves.
local check = require('base.example.check').check

local examples = {}

function examples.exception_example1()
    local first
    xpcall(function() error("123") end, function(raised)
        xpcall(function() first = to_exception(raised) end, base.error)
    end)
    check(first ~= nil, 'exception_example1: an exception was made')
    check(instance_of(first, Exception), 'exception_example1: an instance of Exception')

    local rethrown
    xpcall(function()
        check(to_exception(first) == first, 'exception_example1: to_exception keeps an exception')
        throw(first)
    end, function(raised) rethrown = raised end)
    local text = tostring(rethrown)
    local opening = text:find('%+%+%+%+%+[^\n]*\n')
    check(opening ~= nil, 'exception_example1: the first framed block')
    local _, opening_end = text:find('%+%+%+%+%+[^\n]*\n')
    check(text:find('%+%+%+%+%+', opening_end + 1) ~= nil, 'exception_example1: the second framed block')
    log.info(text)
end

return examples
