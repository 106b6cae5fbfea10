-- Alias, table and bound props next to the older bind by name, and their
-- change events.
local com = require 'Res/script/common/base/gui/component'
local ui = base.ui

local count = 0
local a2_count = 0
local a2_x_count = 0
local a3_count = 0
local shared = {shared_value = 0}

local A = com 'A' {
    ui.panel {
        name = 'p1',
        ui.panel {name = 'p2'},
        ui.label {name = 'l1', text = com.bind.text, layout = com.bind.label_layout},
        ui.label {name = 'l2', text = com.bind.text, layout = com.bind.label_layout},
        ui.panel {
            name = 'p3',
            layout = {width = com.bind.p3_width, height = com.bibind.p3_height},
            bind = {layout = {height = 'p3_height'}},
            ui.label {name = 'l3', text = com.bind.text},
        },
    },
    prop = {
        a0 = com.alias '@p3.color',
        a1 = com.alias '@p3.layout.height',
        a2 = {1, 2, 3, 4, 5, x = 123, y = 123},
        a3 = com.alias '@p3.layout',
        p3_width = 123,
        p3_height = 234,
        label_layout = {position = {0, 0}},
        text = 'DFDSFSDFDF',
    },
    event = {
        on_prop_change_a0 = function() count = count + 1 end,
        on_prop_change_a1 = function() count = count + 1 end,
        on_prop_change_a2 = function() a2_count = a2_count + 1 end,
        on_prop_change_a2_x = function() a2_x_count = a2_x_count + 1 end,
        on_prop_change_a3 = function() a3_count = a3_count + 1 end,
        on_prop_change_label_layout = function() end,
        on_prop_change_text = function() end,
        on_prop_change_color_table = function() end,
        on_prop_change_color_table_label = function() end,
    },
    method = {
        init = function(self)
            self.a2.ref = shared
        end,
    },
}

local B = com {
    A {},
    prop = {a1 = 123},
}

local a = B:new().base

a.a0 = 'rgba(255,0,0,1)'
check(a.a0 == 'rgba(255,0,0,1)' and a.ui.child[4].color == 'rgba(255,0,0,1)', '别名属性测试1')

a.a1 = 500
check(a.a1 == 500 and a.ui.child[4].layout.height == 500, '别名属性测试2')

a.bind.p3_height = 200
check(a.bind.p3_height == 200 and a.a1 == 200 and a.p3_height == 200, '绑定测试1')

a.p3_width = 300
check(a.p3_width == 300, '绑定测试2')

a.p3_height = 111
check(a.p3_height == 111 and a.a1 == 111, '混合使用两种不同的别名属性')

a.a3 = {}
a.a3 = {height = 1200, width = 1100}

check(count == 5, 'on prop change 事件')

a.a2.x = 555
a.a2.w = 888
check(a.a2.x == 555 and a.a2.w == 888 and a.ui.a2.w == 888, '表属性赋值')
check(a2_x_count == 1, '表属性字段的 on_prop_change 事件')
check(a.a2.ref == shared, '不同实例引用同一个表')

a.a2 = {123, 56}
check(a2_count == 1, '表属性的 on prop change 事件')

local l1 = a:select('@l1'):get()
local l2 = a:select('@l2'):get()
local l3 = a:select('@l3'):get()
check(a.text == 'DFDSFSDFDF')
check(l1.text == 'DFDSFSDFDF')
check(l2.text == 'DFDSFSDFDF')
check(l3.text == 'DFDSFSDFDF')
a.text = 'asdfasdf'
check(a.text == 'asdfasdf')
check(l1.text == 'asdfasdf')
check(l2.text == 'asdfasdf')
check(l3.text == 'asdfasdf')

a:destroy()
