-- Three levels and a container: methods, prop events, states, selectors
-- into child components and slots filled with an existing instance.
local com = require 'Res/script/common/base/gui/component'
local ui = base.ui

local a1_changed_count = 0

local A = com 'A' {
    ui.panel {
        com.slot {name = 'a_slot'},
    },
    method = {
        foo = function()
            print('A::foo')
        end,
        bar = function(self)
            print('A::bar')
            self:foo()
        end,
    },
    prop = {a1 = 0},
    state = {
        a_state = {[1] = true, [2] = true},
    },
    event = {
        'A_event',
        A_event2 = function()
            print('Default Handler')
        end,
        on_prop_change_a1 = function()
            print('A on_prop_change_a1')
        end,
    },
    data = {v1_ = 1, v2_ = 2},
}

local B = com {
    A {},
    prop = {b0 = 1, b1 = 2},
    method = {
        init = function(self)
            self.base:connect('on_prop_change_a1', function()
                print('B on_prop_change_a1')
                a1_changed_count = a1_changed_count + 1
            end)
        end,
        foo = function()
            print('B::foo')
        end,
        bar = function(self)
            print('B::bar')
            self:foo()
        end,
    },
    data = {v2_ = 3, v3_ = 4},
    event = {
        'B_Event',
        A_event2 = function()
            print('Override A_event2 Default Handler')
        end,
        B_Event2 = function() end,
    },
    state = {
        b_state = {[1] = true, [2] = true},
        a_state = {[2] = true, [3] = true},
    },
}

local C = com 'C' {
    B {b0 = 3, b1 = 4},
    prop = {c0 = 1, c1 = 2},
    method = {
        foo = function()
            print('C::foo')
        end,
    },
}

local D = com {
    ui.panel {
        C {},
        ui.panel {
            name = 'abc',
            C {name = 'ccc', c0 = 123, c1 = 321},
            A {},
            com.slot {name = 'haha'},
            com.slot {name = 'ahah'},
        },
    },
}

local a, b, c, d = A:new(), B:new(), C:new(), D:new()

a:foo()
a:bar()
b:foo()
b:bar()
c:foo()
c:bar()

c.a1 = 123
check(a1_changed_count == 1, '事件继承与覆写')

c:set_state('a_state', 2)
check(c:get_state('a_state') == 2, '状态继承与覆写')

local ccc = d:select('@ccc'):get()
check(ccc.c1 == 321, '通过selector获取子组件')

local c0 = d:select('@ccc.c0')
check(c0:get() == 123, '通过selector获取子组件属性')
c0:set(555)
check(ccc.c0 == 555, '通过selector设置子组件属性')

local slot = d:select('@ahah')
slot:set(a)
check(slot:get() == a, '对控件槽设置已经存在的组件')

d:destroy()
c:destroy()
b:destroy()
a:destroy()
