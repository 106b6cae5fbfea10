-- Path values, the text and list helpers and the table and math additions.
local t = require 'testing'
local testhost = require 'testhost'
local path = require 'Res/script/common/base/path'
local util = require 'Res/script/common/base/util'

t.case('joining paths', function()
    local a = path('a')
    t.eq(tostring(a / 'b'), 'a/b')
    t.eq(tostring(a / path('b')), 'a/b')
    t.eq(tostring(a / '/b'), 'a//b')
    local same = a / ''
    t.truthy(same ~= a and tostring(same) == 'a', 'an empty text gives a new path a')
    t.eq((a / 'b' / 'c').str, 'a/b/c')
end)

t.case('joining with nothing logs the call stack and raises', function()
    testhost.clear_logs()
    t.raises(function() return path('a') / nil end, 'path2 is nil')
    local lines = testhost.logs()
    t.eq(#lines, 1)
    t.eq(lines[1].level, 'error')
    t.eq(lines[1].text:sub(1, 41), 'path1 / path2, but path2 is nil  stack tr')
end)

t.case('is_absolute on Windows', function()
    local cases = {[''] = false, ['C:/x'] = true, ['C:\\x'] = false, ['/data'] = false,
                   ['res/http:/x'] = true, ['1:/x'] = false, ['a1b:/x'] = true}
    for text, expected in pairs(cases) do t.eq(path(text):is_absolute(), expected, text) end
end)

t.case('split', function()
    local cases = {
        {{'a;b;;c', ';'}, {'a', 'b', 'c'}},
        {{''}, {''}},
        {{';;', ';'}, {';;'}},
        {{' a  b '}, {'a', 'b'}},
        {{'x/y/', '/'}, {'x', 'y'}},
        {{'v1.2.3', '.'}, {'v1', '2', '3'}},
    }
    for _, c in ipairs(cases) do t.eq(util.split(table.unpack(c[1])), c[2], c[1][1]) end
end)

t.case('split of base splits at a set of characters and may give nothing', function()
    t.eq(base.split('a;;b;', ';'), {'a', 'b'})
    t.eq(base.split(';', ';'), {})
    t.eq(base.split('a b;c', '; '), {'a', 'b', 'c'})
    t.eq(base.split('a1b22c', '%d'), {'a', 'b', 'c'})
end)

t.case('filter, map and walk', function()
    t.eq(util.filter({1, 2, 3, 4, nil, 6}, function(x) return x % 2 == 0 end), {2, 4})
    t.eq(util.map({1, 2, 3, 4}, function(x) if x ~= 2 then return x * 10 end end), {10, 30, 40})
    local seen = {}
    local tree = {name = 'root', {name = 'a', {name = 'a1'}}, {name = 'b'}}
    util.walk(tree, function(node) seen[#seen + 1] = node.name end)
    t.eq(seen, {'root', 'a', 'a1', 'b'})
end)

t.case('filter, map and walk call functions that may suspend', function()
    local co = coroutine.wrap(function()
        local kept = util.filter({1, 2, 3}, function(x) coroutine.yield(x) return x ~= 2 end)
        local mapped = util.map({1, 2}, function(x) coroutine.yield(x) return x + 1 end)
        local walked = {}
        util.walk({name = 'r', {name = 'c'}}, function(n) coroutine.yield(n.name) walked[#walked + 1] = n.name end)
        return 'done', kept, mapped, walked
    end)
    local yielded = {}
    while true do
        local v, kept, mapped, walked = co()
        if v == 'done' then
            t.eq({kept, mapped, walked}, {{1, 3}, {2, 3}, {'r', 'c'}})
            break
        end
        yielded[#yielded + 1] = v
    end
    t.eq(yielded, {1, 2, 3, 1, 2, 'r', 'c'})
end)

t.case('path_last_part', function()
    local cases = {['a/b/c'] = 'c', ['a\\b\\'] = 'b', ['/'] = '/', ['name'] = 'name', [''] = ''}
    for text, expected in pairs(cases) do t.eq(util.path_last_part(text), expected, text) end
end)

t.case('table.unique removes repeats in place and closes gaps inside the range', function()
    local cases = {
        {{1, 1, 2, 3, 2}, {}, {1, 2, 3, nil, nil}},
        {{1, 1, 2, 3}, {1, 2}, {1, nil, 2, 3}},
        {{1, 2, 1, 3}, {4, 1}, {2, 1, 3, nil}},
        {{'a', 'b', 'a', 'a'}, {}, {'a', 'b', nil, nil}},
        {{1, 1.0, 2}, {}, {1, 2, nil}},
    }
    for i, c in ipairs(cases) do
        local list = c[1]
        table.unique(list, table.unpack(c[2]))
        for k = 1, #c[1] + 2 do t.eq(list[k], c[3][k], 'case ' .. i .. ' position ' .. k) end
    end
    local top = math.maxinteger
    local at_top = {[top - 1] = 'x', [top] = 'x'}
    table.unique(at_top, top - 2, top)
    t.eq({at_top[top - 2], at_top[top - 1], at_top[top]}, {'x', nil, nil}, 'a range ending at the top')
    local only_top = {[top] = 'y'}
    table.unique(only_top, top, top)
    t.eq(only_top[top], 'y', 'a range of the highest integer alone')
    local r = {}
    local same = {r, r, {}}
    table.unique(same)
    t.eq(same[1] == r and same[2] ~= r and same[2] ~= nil and same[3] == nil, true)
end)

t.case('table.merge', function()
    local d = {'x', k = {a = 1}, n = 1}
    table.merge(d, {'y', k = {b = 2}, n = 2}, true)
    t.eq(d, {'x', 'y', k = {b = 2}, n = 2})

    d = {k = {a = 1, deep = {p = 1}}}
    table.merge(d, {k = {b = 2, deep = {q = 2}}}, false, 2)
    t.eq(d, {k = {a = 1, b = 2, deep = {q = 2}}})

    d = {k = {deep = {p = 1}}}
    table.merge(d, {k = {deep = {q = 2}}}, false, 0)
    t.eq(d, {k = {deep = {p = 1, q = 2}}})

    d = {'a', 'b'}
    table.merge(d, {'c', [5] = 'e'}, true)
    t.eq(d, {'a', 'b', 'c'})

    d = {'a', 'b'}
    table.merge(d, {'c'})
    t.eq(d, {'c', 'b'})
end)

t.case('table.merge refuses records nested without end', function()
    local a, b = {}, {}
    a.self, b.self = a, b
    t.raises(function() table.merge(a, b, false, 0) end, 'nest too deep')
end)

t.case('math.min_max and math.max_min', function()
    t.eq({math.min_max(3, 1)}, {1, 3})
    t.eq({math.min_max(1, 3)}, {1, 3})
    t.eq({math.max_min(1, 3)}, {3, 1})
    t.eq({math.max_min(3, 1)}, {3, 1})
end)

t.done()
