-- The LNI writer and the table-text writer.
local t = require 'testing'
local lni_writer = require 'Res/script/common/base/lni_writer'
local table_writer = require 'Res/script/common/base/table_writer'

t.case('the LNI writer writes one line per entry, nested ones with commas', function()
    local cases = {
        {{}, '[root]'},
        {{name = "it's"}, "[root]\n'name'='it\\'s'"},
        {{[1] = 2.5}, '[root]\n1=2.5'},
        {{x = 3.0}, "[root]\n'x'=3.0"},
        {{x = 1e20}, "[root]\n'x'=1e+20"},
        {{flag = true}, "[root]\n'flag'=true"},
        {{['a\tb\\'] = 'l\r\n'}, "[root]\n'a\\tb\\\\'='l\\r\\n'"},
        {{t = {}}, "[root]\n't'={\n}"},
        {{t = {u = {v = 1}}}, "[root]\n't'={\n'u'={\n'v'=1,\n},\n}"},
        {{t = {false}}, "[root]\n't'={\n1=false,\n}"},
    }
    for _, c in ipairs(cases) do t.eq(lni_writer(c[1]), c[2]) end
    local text = lni_writer({f = print})
    t.eq(text, "[root]\n'f'=" .. tostring(print))
end)

t.case('the LNI writer stops at a record that contains itself', function()
    local loop = {}
    loop.inner = {back = loop}
    t.truthy(t.error_of(lni_writer, loop):find('不能循环引用', 1, true))
    local shared = {1}
    t.eq(lni_writer({a = {b = shared}}), "[root]\n'a'={\n'b'={\n1=1,\n},\n}")
end)

t.case('the table-text writer sorts keys by their written form', function()
    local cases = {
        {{}, '{\n}'},
        {{[1] = 'a', [2] = 'b', [10] = 'c'}, '{\n\t[1] = "a",\n\t[10] = "c",\n\t[2] = "b",\n}'},
        {{b = 1, a = true, _x = false}, '{\n\t_x = false,\n\ta = true,\n\tb = 1,\n}'},
        {{['a b'] = 1, z = 2}, '{\n\t["a b"] = 1,\n\tz = 2,\n}'},
        {{['1st'] = 1, ['end'] = 2, [''] = 3, ['é'] = 4},
            '{\n\t[""] = 3,\n\t["1st"] = 1,\n\t["end"] = 2,\n\t["é"] = 4,\n}'},
        {{inner = {x = 1.5, list = {}}}, '{\n\tinner = {\n\t\tlist = {\n\t\t},\n\t\tx = 0x1.8p+0,\n\t},\n}'},
        {{[-3] = 1, [math.mininteger] = 2},
            '{\n\t[-3] = 1,\n\t[-9223372036854775808] = 2,\n}'},
    }
    for _, c in ipairs(cases) do t.eq(table_writer(c[1]), c[2]) end
end)

t.case('the table-text writer writes values in their exact literal forms', function()
    local values = {
        'plain', 'q"uote', 'back\\slash', 'line\nfeed', 'cr\rtab\t', 'zero\0', '\0001', '\1272',
        '\127', 'é中', 0, -5, math.maxinteger, math.mininteger, 1.0, 1.5, -0.0, 0.1, 1e300,
        1 / 0, -1 / 0, 0 / 0, true, false,
    }
    for _, v in ipairs(values) do
        local text = table_writer({v = v})
        t.eq(text, '{\n\tv = ' .. string.format('%q', v) .. ',\n}', string.format('%q', tostring(v)))
    end
    t.eq(table_writer({s = 'a\nb'}), '{\n\ts = "a\\\nb",\n}')
end)

t.case('table text reads back to the same record', function()
    local record = {
        1, 2, 'three', [10] = 0.1, name = 'x"\n\0y', ['end'] = {['for'] = 1}, ['2x'] = true,
        nested = {deeper = {1.5, -1 / 0}}, [math.mininteger] = 'min', [-7] = math.mininteger,
    }
    local back = load('return ' .. table_writer(record))()
    t.eq(back, record)
    t.eq(math.type(back[-7]), 'integer')
    t.eq(math.type(back[10]), 'float')
end)

t.case('the table-text writer refuses what it cannot write', function()
    local loop = {}
    loop.self = loop
    local shared = {}
    local cases = {
        {'text', '必须是表'},
        {nil, '必须是表'},
        {loop, '不能循环引用'},
        {{a = shared, b = shared}, '不能循环引用'},
        {{[1.5] = 1}, '必须使用字符串或整数作为键'},
        {{[true] = 1}, '必须使用字符串或整数作为键'},
        {{f = print}, '不支持的值类型[function]'},
        {{inner = {co = coroutine.create(print)}}, '不支持的值类型[thread]'},
    }
    for _, c in ipairs(cases) do t.truthy(t.error_of(table_writer, c[1]):find(c[2], 1, true), c[2]) end
    local deep = {}
    for _ = 1, 2000 do deep = {deep} end
    t.truthy(t.error_of(table_writer, deep):find('nested deeper', 1, true))
    t.truthy(t.error_of(lni_writer, deep):find('nested deeper', 1, true))
end)

t.done()
