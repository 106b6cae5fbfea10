-- Creation with values, undeclared props, children, array parts and
-- repeated rows.
local com = require 'Res/script/common/base/gui/component'
local cu = require 'Res/script/common/base/gui/control_util'
local ui = base.ui

-- Creation with values.
do
    local A = com 'A' {prop = {v = 0}}
    local B = com {prop = {v = 0}}

    local a = A:new('inst_name', {v = 123})
    check(cu.get_ctrl_type_name(a) == 'A', '获取组件实例的组件类型名')
    check(a.v == 123, '创建时指定属性值')
    a.v = 1
    check(a.v == 1, '通过self.<prop>修改属性值')

    local b = B:new('inst_name_', {v = 321})
    check(b.v == 321)
    b.v = 2
    check(b.v == 2)

    check(A {v = 'aaa'}:new().v == 'aaa')
    check(B {v = 'bbb'}:new().v == 'bbb')
end

-- A bound prop and an undeclared one.
do
    local A = com {
        ui.panel {
            ui.panel {name = 'inner-p', color = com.bind.v},
        },
        prop = {v = '#000000'},
        method = {init = function() end},
    }
    local a = A {}:new()
    a.v = '#111111'
    check(a.v == '#111111')
    check(a.part['inner-p'][1].color == a.v)
    a.color = '#222222'
    check(a.color == '#222222')
    check(a.ui.color == '#222222')
end

-- A child made with new_child leaves the child list when destroyed.
do
    local panel = com {}
    local A = com {
        panel 'a' {
            panel 'b' {
                panel 'c' {},
            },
            panel 'd' {},
        },
    }
    local a = A {}:new()
    local c = a:new_child(panel 'e' {panel 'c' {}})
    check(#a.child == 1)
    check(a.child[1] == c)
    c:destroy()
    check(#a.child == 0)
    check(a.child[1] == nil)
end

-- Array parts and repeated rows.
do
    local L = com {
        ui.label {
            name = '42',
            com.array {name = 'Arr', default = 5, ui.panel {name = 'B'}},
        },
        prop = {arr_size = 3},
    }
    local l = L:new()
    local _ = l.part.Arr[1]

    local A = com {
        ui.panel {
            name = 'Foo',
            ui.panel {name = 'Bar'},
            ui.panel {
                name = 'Bar',
                array = com.bind.array,
                bind = {array = 'array'},
                L {name = '42'},
            },
        },
        prop = {array = 5},
        method = {
            init = function(self)
                check(self.part.Foo[1] == self.ui)
                check(#self.part.Bar == 2)
                self.bind.array = 5
                check(#self.part['42'] == 5)
                self.array = 0
                check(#self.part['42'] == 0)
                self.array = 5
            end,
        },
    }
    local a = A {}:new()
    check(#cu.get_children(a.part.Bar[2]) == 5)
    local rows = a.part['42']
    check(#rows == 5)
    a.bind.array = 0
    check(#rows == 0)
end
