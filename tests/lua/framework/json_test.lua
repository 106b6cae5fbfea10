-- base.json: the reader's grammar and errors, the writer's forms, ordered maps.
local t = require 'testing'
local decode, encode = base.json.decode, base.json.encode

-- Equality that also tells integers from reals.
local function same(a, b)
    if type(a) ~= type(b) then return false end
    if type(a) == 'number' then return math.type(a) == math.type(b) and (a == b or a ~= a and b ~= b) end
    if type(a) ~= 'table' then return a == b end
    for k, v in pairs(a) do
        if not same(v, b[k]) then return false end
    end
    for k in pairs(b) do
        if a[k] == nil then return false end
    end
    return true
end

local function show(v)
    if type(v) == 'table' then
        local parts = {}
        for k, x in pairs(v) do parts[#parts + 1] = '[' .. show(k) .. ']=' .. show(x) end
        table.sort(parts)
        return '{' .. table.concat(parts, ', ') .. '}'
    end
    if type(v) == 'string' then return string.format('%q', v) end
    return math.type(v) == 'float' and string.format('%.17g(real)', v) or tostring(v)
end

t.case('the reader takes every alternative of the grammar and its leniencies', function()
    local cases = {
        {'{"a":1,"b":"x"}', {a = 1, b = 'x'}},
        {'[1,2.5,"x",true,false]', {1, 2.5, 'x', true, false}},
        {'[1,null,3]', {1, nil, 3}},
        {'{', {}},
        {'[1,2', {1, 2}},
        {'[,1]', {1}},
        {'{,"a":1}', {a = 1}},
        {' [ 1, 2 ] ', {1, 2}},
        {'{ "a" : 1 , "b" :[ ] }', {a = 1, b = {}}},
        {'{"a":null,"b":1}', {b = 1}},
        {'{"a":1,"a":2}', {a = 2}},
        {'{"a":9223372036854775808,"b":1}', {b = 1}},
        {'[9223372036854775808,1]', {nil, 1}},
        {'[{"a":[{}]}]', {{a = {{}}}}},
        {'0', 0},
        {'-5', -5},
        {'9223372036854775807', math.maxinteger},
        {'-9223372036854775808', math.mininteger},
        {'1.', 1.0},
        {'-0.5', -0.5},
        {'0.25', 0.25},
        {'1e5', 1e5},
        {'1.5E-3', 1.5e-3},
        {'-2e+2', -200.0},
        {'"plain"', 'plain'},
        {'"\\t\\n\\r\\"\\\\"', '\t\n\r"\\'},
        {'"\\/\\b\\f"', '/\b\f'},
        {'"\\u00e9\\u4e2d"', 'é中'},
        {'"\\ud83d\\ude00"', '\u{1F600}'},
        {'"\\ud800x"', '\u{FFFD}x'},
        {'"\\x\\u12"', '\\x\\u12'},
        {'"\1\127é"', '\1\127é'},
    }
    for _, c in ipairs(cases) do
        local got = decode(c[1])
        if not same(got, c[2]) then
            error(string.format('%q: expected %s, got %s', c[1], show(c[2]), show(got)))
        end
    end
end)

t.case('text the reader cannot read gives the position and the rest of the text', function()
    local long = '[1]' .. string.rep('x', 200)
    local cases = {
        {'[1 ,2]', 4, ',2]'},
        {' 1', 1, ' 1'},
        {'1 ', 2, ' '},
        {'false', 6, ''},
        {'null', 5, ''},
        {'', 1, ''},
        {'01', 2, '1'},
        {'-0', 1, '-0'},
        {'"abc', 1, '"abc'},
        {'"a\tb"', 1, '"a\tb"'},
        {'[1]]', 4, ']'},
        {'9223372036854775808', 20, ''},
        {long, 4, string.rep('x', 101)},
    }
    for _, c in ipairs(cases) do
        t.eq(t.error_of(decode, c[1]), '没匹配完[' .. c[2] .. ']\n' .. c[3], string.format('%q', c[1]))
    end
end)

t.case('nesting beyond the limit is an error, not a crash', function()
    t.truthy(t.error_of(decode, string.rep('[', 1000000)):find('nesting deeper than 1000', 1, true))
    t.truthy(t.error_of(decode, string.rep('{"a":', 100000)):find('nesting deeper than 1000', 1, true))
    local ok = decode(string.rep('[', 999) .. string.rep(']', 999))
    t.eq(type(ok), 'table')
    local deep = {}
    for _ = 1, 2000 do deep = {deep} end
    t.truthy(t.error_of(encode, deep):find('nested deeper than 1000', 1, true))
end)

t.case('the writer chooses object or array and orders keys', function()
    local cases = {
        {{}, '[\n]'},
        {{1, 2}, '[\n\t1,\n\t2\n]'},
        {{a = 1}, '{\n\t"a" : 1\n}'},
        {{[2] = 'x', [3] = 'y'}, '{\n\t"2" : "x",\n\t"3" : "y"\n}'},
        {{false, 1}, '[\n\tfalse,\n\t1\n]'},
        {{1, nil, 3}, '[\n\t1,\n\tnull,\n\t3\n]'},
        {{1, print, 3}, '[\n\t1,\n\t3\n]'},
        {{1, x = 2}, '[\n\t1,\n\t2\n]'},
        {{a = print, b = true}, '{\n\t"b" : true\n}'},
        {{a = print}, '{\n}'},
        {{a = {1, {}}}, '{\n\t"a" : [\n\t\t1,\n\t\t[\n\t\t]\n\t]\n}'},
        {{b = 1, a = 2, B = 3, ['a b'] = 4}, '{\n\t"B" : 3,\n\t"a" : 2,\n\t"a b" : 4,\n\t"b" : 1\n}'},
        {{[10] = 1, [2] = 2, [-1] = 3, [1.5] = 4}, '{\n\t"-1" : 3,\n\t"1.5" : 4,\n\t"2" : 2,\n\t"10" : 1\n}'},
        {{['k"\t'] = 1}, '{\n\t"k\\"\\t" : 1\n}'},
        {print, ''},
    }
    for _, c in ipairs(cases) do t.eq(encode(c[1]), c[2], show(c[1])) end
    t.eq(encode(nil), 'nil')
    t.eq(encode(), 'nil')
end)

t.case('the writer orders text keys by their bytes', function()
    -- Keys that share long beginnings, prefixes of each other, zero bytes,
    -- and bytes above 0x7f, in the order they must come out.
    local ordered = {
        '', 'Z', 'a', 'a\0', 'a\0\0', 'a\0b', 'aaaaaaa', 'aaaaaaaa', 'aaaaaaaa\0',
        'aaaaaaaaa', 'aaaaaaaab', 'profil', 'profile', 'profile_', 'profile_background_color',
        'profile_background_image_url', 'profile_background_image_url_https',
        'profile_image_url', 'profile_image_url_https', 'z', '\127', '\128', '\195\169',
    }
    local record = {}
    for i = #ordered, 1, -1 do record[ordered[i]] = i end
    local order = {}
    for place in encode(record):gmatch(' : (%d+)') do order[#order + 1] = tonumber(place) end
    local expected = {}
    for i = 1, #ordered do expected[i] = i end
    t.eq(order, expected)
end)

t.case('the writer writes numbers, texts and booleans in their forms', function()
    local cases = {
        {3, '3'}, {-7, '-7'}, {math.maxinteger, '9223372036854775807'},
        {math.mininteger, '-9223372036854775808'},
        {3.0, '3.0'}, {0.1, '0.1'}, {-0.5, '-0.5'}, {1 / 3, '0.33333333333333'},
        {12345678901234.0, '12345678901234.0'}, {1e14, '1e+14'}, {1e20, '1e+20'},
        {2 ^ 53, '9.007199254741e+15'}, {1e-4, '0.0001'}, {1e-5, '1e-05'},
        {1 / 0, '0'}, {-1 / 0, '0'}, {0 / 0, '0'},
        {true, 'true'}, {false, 'false'},
        {'a"b\\c\r\n\t', '"a\\"b\\\\c\\r\\n\\t"'},
        {'\0\1\8\12\31\127é/', '"\\u0000\\u0001\\u0008\\u000c\\u001f\127é/"'},
    }
    for _, c in ipairs(cases) do t.eq(encode(c[1]), c[2], show(c[1])) end
end)

t.case('object names made wholly of escaped bytes are written whole', function()
    for _, n in ipairs({1, 100, 10000}) do
        t.eq(encode({['!'] = 1, [string.rep('"', n)] = 2}),
             '{\n\t"!" : 1,\n\t"' .. string.rep('\\"', n) .. '" : 2\n}', n)
    end
end)

t.case('written text reads back, list positions included', function()
    local values = {
        {1, nil, 3, nil, 'five'},
        {a = {1, 2, {b = 'x\ty'}}, c = -0.5, d = 1e20, e = 1e-7, f = false},
        {'\u{1F600}', 'tab\there', 'q"uote', 'back\\slash'},
    }
    for _, v in ipairs(values) do
        local back = decode(encode(v))
        t.truthy(same(back, v), show(v) .. ' read back as ' .. show(back))
    end
    -- Each escaped byte (every byte below a space among them) at each place
    -- of a longer text.
    local bytes = {'"', '\\'}
    for byte = 0, 31 do bytes[#bytes + 1] = string.char(byte) end
    for _, byte in ipairs(bytes) do
        for place = 0, 20 do
            local text = string.rep('a', place) .. byte .. string.rep('b', 20 - place) .. 'é'
            t.eq(decode(encode(text)), text, string.format('%q', text))
        end
    end
end)

t.case('the writer refuses records it cannot write, then starts afresh', function()
    local loop = {}
    loop.self = loop
    local deeper = {a = {b = {}}}
    deeper.a.b.c = deeper
    local shared = {1}
    local cases = {
        {loop, 'contains itself'},
        {{loop}, 'contains itself'},
        {deeper, 'contains itself'},
        {{[2] = 1, a = 2}, 'mix texts and numbers'},
        {{[true] = 1}, 'boolean'},
        {{[1] = 1, [100000] = 2}, 'too sparse'},
    }
    for _, c in ipairs(cases) do t.truthy(t.error_of(encode, c[1]):find(c[2], 1, true), c[2]) end
    t.eq(encode({a = {shared}, b = {shared}}),
        '{\n\t"a" : [\n\t\t[\n\t\t\t1\n\t\t]\n\t],\n\t"b" : [\n\t\t[\n\t\t\t1\n\t\t]\n\t]\n}')
    t.eq(encode({a = {1}}), '{\n\t"a" : [\n\t\t1\n\t]\n}')
end)

t.case('a text written from an own order while another is being written', function()
    local inner
    local ordered = setmetatable({}, {__pairs = function(self)
        inner = encode({b = {1, 2}})
        local done = false
        return function()
            if done then return nil end
            done = true
            return 'k', 'v'
        end, self, nil
    end})
    t.eq(encode({a = ordered, z = 1}), '{\n\t"a" : {\n\t\t"k" : "v"\n\t},\n\t"z" : 1\n}')
    t.eq(inner, '{\n\t"b" : [\n\t\t1,\n\t\t2\n\t]\n}')
    local failing = setmetatable({}, {__pairs = function() error('no order') end})
    t.truthy(t.error_of(encode, {x = failing}):find('no order', 1, true))
    t.eq(encode({a = {1}}), '{\n\t"a" : [\n\t\t1\n\t]\n}')
end)

t.case('with keep order, objects are ordered maps that write in their order', function()
    local text = '{"z":1,"a":{"y":2,"b":3},"m":[{"q":1,"p":2}]}'
    t.eq(encode(decode(text, true)),
        '{\n\t"z" : 1,\n\t"a" : {\n\t\t"y" : 2,\n\t\t"b" : 3\n\t},\n\t"m" : [\n\t\t{\n\t\t\t"q" : 1,\n\t\t\t"p" : 2\n\t\t}\n\t]\n}')
    t.eq(encode(decode(text)),
        '{\n\t"a" : {\n\t\t"b" : 3,\n\t\t"y" : 2\n\t},\n\t"m" : [\n\t\t{\n\t\t\t"p" : 2,\n\t\t\t"q" : 1\n\t\t}\n\t],\n\t"z" : 1\n}')
    t.eq(encode(decode('{}', true)), '[\n]')
end)

t.case('an ordered map keeps first places, hides absent keys, appends returning ones', function()
    local map = decode('{"a":1,"b":2,"c":3}', true)
    local function keys()
        local list = {}
        for k, v in pairs(map) do list[#list + 1] = k .. '=' .. tostring(v) end
        return table.concat(list, ' ')
    end
    map.b = 20
    map.d = 4
    t.eq(keys(), 'a=1 b=20 c=3 d=4')
    map.a = nil
    t.eq(keys(), 'b=20 c=3 d=4')
    t.eq(map.a, nil)
    map.a = 5
    t.eq(keys(), 'b=20 c=3 d=4 a=5')
    t.eq(rawget(map, 1), nil)
    t.eq(#map, 0)
    map[1] = 'one'
    t.eq(getmetatable(map).__debugger_extand(map),
        {'b', 'c', 'd', 'a', '1', b = 20, c = 3, d = 4, a = 5, ['1'] = 'one'})
end)

t.case('the reader and writer are also modules of their own', function()
    t.eq(require('Res/script/common/base/json_load'), decode)
    t.eq(require('Res/script/common/base/json_save'), encode)
end)

t.case('the general JSON package is the global json', function()
    t.eq(json, require('cjson'))
    t.eq(json.encode({1, 2, 'x'}), '[1,2,"x"]')
    t.eq(json.decode('{"a":[1,2]}').a[2], 2)
    t.truthy(not pcall(json.decode, '{bad'))
end)

t.done()
