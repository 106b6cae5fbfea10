-- Definition and creation forms, parts, inherited roots, repeated rows,
-- children, props and binds, selectors.
local com = require 'Res/script/common/base/gui/component'
local cu = require 'Res/script/common/base/gui/control_util'
local ui = base.ui

-- Definition and creation forms.
do
    local anonymous = com {prop = {v = 0}}
    check(anonymous.name:find('__unnamed_gui_type', 1, true) == 1)

    local A = com 'A' {prop = {v = 0}}
    check(A.name == 'A')

    A:new():destroy()

    local a = A:new(nil, {v = 2})
    check(a.v == 2)
    a:destroy()

    a = A {v = 3}:new()
    check(a.v == 3)
    a:destroy()

    com.new(A {}):destroy()

    a = com.new(A {v = 1})
    check(a.v == 1)
    check(a.class == A)
    check(a.class.name == 'A')
    a:destroy()

    com.new(ui.panel {})
end

-- Parts, inherited roots, repeated rows and children.
do
    local A = com {
        ui.panel 'base_part' {
            ui.panel 'part_a' {color = '#aaa111'},
            ui.panel 'part_b' {
                ui.panel 'part_c' {color = '#ccc111'},
            },
            ui.panel 'my-panel' {
                ui.panel {color = '#faceda'},
                ui.panel 'part_c' {name = 'part_e', color = '#ccc222'},
            },
        },
        prop = {v = 0},
    }

    local B = com {
        A {
            v = 1,
            A 'part_a' {v = 2},
            A 'part_c' {v = 3},
            ui.panel {
                array = com.bind.array,
                A 'item' {v = 100},
            },
        },
        prop = {array = 5, items_v = 3},
        method = {
            init = function(self)
                local part_a = self.part.part_a
                check(#part_a == 1)
                check(part_a[1].class == A)
                check(part_a[1].v == 2)
                check(self.base.class == A)
                check(#self.base.part.part_c == 2)
                check(#self.base.child == 3)
                check(self.base.child[1] == part_a[1])
                check(self.base.child[2] == self.part.part_c[1])

                local items = self.part.item
                check(#items == 5)
                self.array = 0
                check(#items == 0)
                self.array = 10
                check(#items == 10)
                for i, item in ipairs(items) do
                    check(item.v == 100)
                    item.v = i
                end
                self.array = 3
                check(#items == 3)
                for i, item in ipairs(items) do
                    check(item.v == i)
                end
            end,
        },
    }

    local a = com.new(A {})
    local part_c = a.part.part_c
    check(#part_c == 2)
    check(part_c[1].color == '#ccc111')
    check(part_c[2].color == '#ccc222')
    check(a.part.part_e[1] == part_c[2])
    for _, ctrl in ipairs(part_c) do
        cu.set_ctrl_prop(ctrl, {'layout', 'width'}, 100)
        check(cu.get_ctrl_prop(ctrl, {'layout', 'width'}) == ctrl.layout.width)
        check(ctrl.layout.width == 100)
    end
    check(a.part.part_a[1].color == '#aaa111')
    check(a.part.base_part[1] == a.base)

    local b = com.new(B {A 'part_a' {v = 123}})
    check(#b.child == 1)
    check(b.child[1].v == 123)
    b.child[1]:destroy()
    check(#b.child == 0)

    local c = b:new_child(A {v = 321})
    check(#b.child == 1)
    check(b.child[1] == c)
    check(c.v == 321)
    check(c.parent == b)

    cu.move_to_new_parent(c, b.base)
    check(b.base.child[#b.base.child] == c)
    check(#b.child == 0)
    check(c.parent == b.base)
end

-- Parts made inside nested component templates belong to the component
-- being defined.
do
    local A = com {}
    local B = com {
        A {
            A 'a-1' {},
            A 'a-2' {
                A 'a-3' {},
            },
        },
    }
    local b = B:new()
    local a1, a2, a3 = b.part['a-1'][1], b.part['a-2'][1], b.part['a-3'][1]
    check(#b.child == 0)
    check(#b.base.child == 2)
    check(#a1.child == 0)
    check(#a2.child == 1)
    check(#a3.child == 0)
    check(a3.parent == a2)
end

-- Props and binds, declared and undeclared.
do
    local skip_a_init = false
    local A = com {
        ui.panel {
            show = false,
            ui.panel 'a' {color = com.bind.clr, show = com.bind.show},
            ui.panel 'b' {color = com.bind.clr},
        },
        prop = {clr = '#ff0000', v = 0, v1 = 1},
        method = {
            init = function(self)
                if skip_a_init then return end
                local part_a, part_b = self.part.a[1], self.part.b[1]
                check(self.clr == '#ff0000')
                check(part_a.color == '#ff0000')
                check(part_b.color == '#ff0000')
                self.clr = '#0000ff'
                check(self.clr == '#0000ff')
                check(part_a.color == '#0000ff')
                check(part_b.color == '#0000ff')
                self.color = '#00ff00'
                check(self.base.color == '#00ff00')
                check(self.show == false)
                check(part_a.show == self.show)
            end,
        },
    }
    com.new(A {}):destroy()

    skip_a_init = true
    local B = com {
        A {
            color = '#111111', clr = '#111222', v = 1, v1 = 2,
            A 'a' {color = '#222111', clr = '#222222', v = com.bind.v, v1 = com.bind.v1},
        },
        prop = {v = 100},
        method = {
            init = function(self)
                local part_a = self.part.a[1]
                check(self.color == '#111111')
                check(self.clr == '#111222')
                check(part_a.color == '#222111')
                check(part_a.clr == '#222222')
                check(self.base.v == 1)
                check(part_a.v == self.v)
                check(self.v1 == 2)
                check(self.base.v1 == 2)
                check(part_a.v1 == 2)
                self.base.v1 = 4
                check(part_a.v1 == 4)
                self.v1 = 3
                check(self.v1 == 3)
                check(self.base.v1 == 3)
                check(part_a.v1 == 3)
            end,
        },
    }
    local b = B:new()
    local color = b:select('@a.color')
    check(color:get() == '#222111')
    color:set('#222333')
    check(color:get() == '#222333')
    check(#b.part.a == 1)
    check(b.part.a[1].color == '#222333')
    b:destroy()
end

-- A selector yields every control of its tag, nested ones included.
do
    local A = com {
        ui.panel {
            ui.panel 'a' {layout = {position = {0, 0}}},
            ui.panel 'a' {
                ui.panel 'a' {},
            },
        },
    }
    local a = A:new()
    check(select('#', a:select('@a'):get()) == 3)
end

-- Names an instance reserves for itself (no instance is made).
do
    com {
        ui.panel {color = '#ffffff'},
        prop = {data = 0},
        method = {
            init = function(self)
                self.data.value = 111
                check(self.data.value == 111)
                self.prop.data = 5
                check(self.prop.data == 5)
                check(self:select('data'):get() == 5)
                self:select('data'):set(123)
                check(self.prop.data == 123)
                self.method.data(self)
            end,
            data = function()
                print('A::data()')
            end,
        },
    }
end

-- Computed props (no instance is made).
do
    com {
        ui.panel {},
        prop = {
            v1 = com.getset {
                get = function(self)
                    return self.data.v1 or 0
                end,
                set = function(self, value)
                    self.data.v1 = value
                    print(value)
                    return true
                end,
            },
            color = com.getset {
                get = function(self)
                    return self.base.color or '#000000'
                end,
                set = function(self, value)
                    if value == nil then return false end
                    if cu.is_component_ctrl(self.base) then
                        self.base.prop.color = value
                    else
                        cu.set_ctrl_prop(self.base, 'color', value)
                    end
                    print(value)
                    return true
                end,
            },
        },
        event = {
            on_prop_change_color = function()
                print('color changed')
            end,
        },
    }
end
