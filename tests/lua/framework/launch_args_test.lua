-- runner: --arg one=1 --arg yes=yes --arg truth=true --arg empty --arg 12=1
-- Launch arguments given by the runner line above.
local t = require 'testing'
local argv = require 'Res/script/common/base/argv'

t.case('get gives the value as text, empty when absent', function()
    t.eq(argv.get('one'), '1')
    t.eq(argv.get('empty'), '')
    t.eq(argv.get('absent'), '')
end)

t.case('get_bool is true only for "true" and "1"', function()
    for name, expected in pairs({one = true, truth = true, yes = false, empty = false, absent = false}) do
        t.eq(argv.get_bool(name), expected, name)
    end
end)

t.case('has tells presence apart from value', function()
    t.eq(argv.has('empty'), true)
    t.eq(argv.has('one'), true)
    t.eq(argv.has('absent'), false)
end)

t.case('a name that is not a text reads as an argument not given', function()
    t.eq(argv.has('12'), true)  -- a text name; the number 12 is not one
    local names = {n = 5, nil, 12, {}, true, print}
    for i = 1, names.n do
        local name = names[i]
        t.eq({argv.get(name), argv.get_bool(name), argv.has(name)}, {'', false, false}, tostring(name))
    end
    t.eq({argv.get(), argv.get_bool(), argv.has()}, {'', false, false}, 'no name')
end)

t.case('arguments added at run time are seen', function()
    require('testhost').add_arg('kcp', '1')
    t.eq(argv.get_bool('kcp'), true)
end)

t.case('the cheat module sets an empty cheat table', function()
    require 'base.cheat'
    t.eq(base.cheat, {})
end)

t.done()
