-- Declarative component classes and instances: a small family of three
-- levels (C over B over A) for name resolution, prop events, states,
-- destruction order and removal with a parent; the definition step's
-- numbering, tags and markers; slots, arrays and the module's call forms.
local t = require 'testing'
local testhost = require 'testhost'
local ui = base.ui
local com = require 'Res/script/common/base/gui/component'
local cu = require 'Res/script/common/base/gui/control_util'

-- The family. Every step it takes is written to `log`.
local log = {}
local function note(s) log[#log + 1] = s end

local A = com 'fam_A' {
    ui.panel {ui.label 'txt' {name = 'lbl', text = com.bind.text}},
    prop = {text = 'a', size = 1, color_table = {label = 'red', inner = {z = 0}}},
    event = {
        on_prop_change_text = function(self, v) note('A.text ' .. tostring(v)) end,
        on_prop_change_color_table_label = function(self, v) note('A.label ' .. v) end,
        on_prop_change_color_table_inner_z = function(self, v) note('A.z ' .. v) end,
        on_remove = function() note('A.remove') end,
        ping = true,
    },
    state = {mode = {__value = 1, [1] = true, [2] = function(self, old, new)
        note('A.mode ' .. old .. '>' .. new .. ' seen ' .. self:get_state('mode'))
    end}},
    method = {
        init = function(self) note('A.init') end,
        on_destroy = function() note('A.destroy') end,
        who = function(self) return 'A' end,
    },
}
local B = com 'fam_B' {
    A {},
    prop = {size = 2},
    state = {look = {[3] = function(self) note('B.look') end}},
    method = {
        init = function(self) note('B.init') end,
        on_destroy = function() note('B.destroy') end,
        foo = function(self) return 'B.foo' end,
        bar = function(self) return self:foo() end,
        who = function(self) return 'B' end,
    },
}
local C = com 'fam_C' {
    B {},
    method = {
        init = function(self) note('C.init') end,
        on_destroy = function() note('C.destroy') end,
        foo = function(self) return 'C.foo' end,
    },
}

t.case('a chain builds bottom first and resolves names level by level', function()
    log = {}
    local c = C:new()
    t.eq(log, {'A.init', 'B.init', 'C.init'})
    local b, a = c.base, c.base.base
    t.eq({C.__ext_idx, B.__ext_idx, A.__ext_idx}, {3, 2, 1})
    t.eq({a.base == a.ui, b.ui == a.ui, c.ui == a.ui, a.ui.__ext == a, b.__ext == c}, {true, true, true, true, true})
    t.eq(C.__prop_def_table.text, 1, 'a prop only A defines maps to level 1')
    t.eq(C.__prop_def_table.size, 2)
    -- methods: this level, then the level directly below, then props
    t.eq(c:bar(), 'B.foo', "B's bar runs on B's instance")
    t.eq(c:who(), 'B')
    t.eq(c.text, 'a', "A's method two levels down is no method of C; the name reads A's prop")
    t.eq(c.size, 2, "C passes size down to B's level, which declares it")
    -- undeclared names end at the root control
    c.color = '#112233'
    t.eq({a.ui.color, c.color, c.nothing_here}, {'#112233', '#112233', nil})
    c:destroy()
end)

t.case('prop writes stop on equal values and raise events at the declaring level', function()
    local c = C:new()
    local a = c.base.base
    log = {}
    local heard = {}
    c.base:connect('on_prop_change_text', function(_, v) heard[#heard + 1] = v end)
    c.text = 'x'
    c.text = 'x'
    t.eq(log, {'A.text x'})
    t.eq(heard, {'x'})
    t.eq({c.text, c.base.text, a.prop.text}, {'x', 'x', 'x'})
    t.eq(rawget(a.prop.__prop, 'text'), 'x', 'stored at A')
    testhost.frame()
    t.eq(testhost.control(a:get_parts('txt')[1].id).properties.text, 'x', 'the bound label follows')
    -- table props: field events and paths, replacement by a record
    log = {}
    c.color_table.label = 'blue'
    c.color_table.inner.z = 5
    t.eq(log, {'A.label blue', 'A.z 5'})
    local other = A:new()
    t.eq(other.color_table.label, 'red', 'defaults stay shared until written')
    log = {}
    c.color_table = {label = 'plain'}
    c.color_table.label = 'quiet'
    t.eq(log, {}, 'a record prop is a plain record')
    other:destroy()
    c:destroy()
end)

t.case('events and states pass to the levels below; disconnect removes only its own handler', function()
    local c = C:new()
    local got = {}
    local first = c:connect('ping', function(self, v) got[#got + 1] = 'first ' .. v end)
    t.eq(first, {'ping', 1})
    t.eq(c:emit('ping', 1), true)
    c:disconnect(first)
    local second = c:connect('ping', function(self, v) got[#got + 1] = 'second ' .. v end)
    t.eq(second[2], 1, 'the freed index is taken again')
    c:disconnect(first)
    t.eq(c:emit('ping', 2), true)
    t.eq(got, {'first 1', 'second 2'}, 'a stale disconnect leaves the newer handler')
    t.eq({c:emit('nobody'), c:connect('nobody', print)}, {false, nil})
    -- states
    log = {}
    t.eq(c:get_state('mode'), 1)
    c:set_state('mode', 1)
    c:set_state('mode', 2)
    c:set_state('mode', 9)
    t.eq({c:get_state('mode'), c:get_state('look')}, {2, nil})
    c:set_state('look', 3)
    t.eq(c:get_state('look'), 3)
    t.eq(log, {'A.mode 1>2 seen 1', 'B.look'})
    c:destroy()
end)

t.case('destroy runs top down, removal with a parent only raises on_remove', function()
    local c = C:new()
    local a = c.base.base
    log = {}
    c:destroy()
    t.eq(log, {'C.destroy', 'B.destroy', 'A.destroy', 'A.remove'})
    t.eq({c.__not_valid, c.base.__not_valid, a.__not_valid, a.ui.removed}, {1, 1, 1, true})
    t.eq(cu.is_ctrl_exists(c), false)
    -- removed through an ancestor: no on_destroy, instances stay valid
    local holder = ui.create(ui.panel {})
    local d = C:new()
    d:new_child(ui.label {})
    cu.move_to_new_parent(d, holder)
    log = {}
    holder:remove()
    t.eq(log, {'A.remove'})
    t.eq(d.__not_valid, nil)
end)

t.case('definition numbers parts breadth first, tags them and takes markers out', function()
    local p, q, r = ui.panel 'p' {name = 'P', ui.label {name = 'R'}}, ui.panel {}, nil
    r = p[1]
    local cls = com {
        ui.panel {p, q, ui.panel {name = 'S', layout = {width = com.bind.p3_width}, array = com.bind.count}},
        prop = {p3_width = 10, count = 2},
    }
    t.truthy(cls.name:find('^__unnamed_gui_type%d+$'), cls.name)
    t.eq({p.__component_node.part_idx, q.__component_node.part_idx, r.__component_node.part_idx}, {2, 3, 5})
    t.eq({p.__part_tags, q.__part_tags, cls[1].__part_tags}, {{'p', 'P'}, {'UNNAMED'}, {'UNNAMED'}})
    t.eq(cls.__part_count, 5)
    local s = cls[1][3]
    t.eq({s.array, s.layout.width}, {0, nil}, 'a marker in array leaves 0 on a built-in template')
    t.eq(cls.__template_metadata.bind, {}, 'a game state keeps no editor metadata')
    t.eq(cls.__need_dispatch_props.count, {'count'})
    local inst = cls:new()
    local part = inst:get_parts('S')[1]
    t.eq({part.layout.width, part.array}, {10, 2}, 'bound defaults reach the part')
    inst.count = 0
    t.eq(part.array, 0)
    inst:destroy()
    -- anonymous classes count up
    local n1 = tonumber(com({}).name:match('%d+$'))
    t.eq(tonumber(com({}).name:match('%d+$')), n1 + 1)
    t.eq(com(5), nil)
end)

t.case('flat templates, default root, templates with selectors, children and errors', function()
    local t1, t2, t3, t4 = ui.panel {name = 'T1'}, ui.panel {name = 'T2'}, ui.label {name = 'T3'}, ui.label {name = 'T4'}
    local flat = com {flatten_template = {t1, 0, t2, 1, t3, 1, t4, 2}}
    t.eq({flat[1] == t1, t1[1] == t2, t1[2] == t3, t2[1] == t4}, {true, true, true, true})
    local empty = com {}
    local e = empty:new()
    t.eq(e.ui.type, 'panel')
    e:destroy()
    local Leaf = com 'decl_leaf' {ui.panel {ui.label 'a' {text = 'x'}}, prop = {clr = 0}}
    local inst = com.new(Leaf {clr = 3, ['@a.text'] = 'via selector', ui.label {name = 'kid'}})
    t.eq({inst.clr, inst:get_parts('a')[1].text, #inst.child, inst.child[1].name}, {3, 'via selector', 1, 'kid'})
    local kid = inst.child[1]
    kid:remove()
    inst:destroy()
    t.raises(function() com {Leaf} end, '不能使用组件类作为模板，请使用 com{ ... }')
    t.raises(function() com {{}} end, '不是组件/控件模板')
    t.raises(function() com.new(Leaf) end, '不是有效的模板对象')
    t.eq(com.new(ui.panel {name = 'plain'}).name, 'plain')
    local lines = t.lines_since(function() Leaf:rename('decl_leaf2') end)
    t.eq(lines[#lines].text, '修改组件名 decl_leaf -> decl_leaf2')
    t.eq(Leaf.name, 'decl_leaf2')
end)

t.case('slots are replaced through their selector, arrays keep their rows', function()
    local Host = com 'decl_host' {
        ui.panel {com.slot {name = 'a_slot'}, com.array {name = 'rows', default = 5, ui.label {}}},
    }
    local h = Host:new()
    local arr = h:get_parts('rows')[1]
    t.eq({arr:get(), #h.ui.child}, {5, 5})
    arr:set(3)
    t.eq({arr:get(), #h.ui.child}, {3, 3})
    arr:set(0)
    t.eq(arr:get(), 0)
    local Leaf = com {ui.panel {}}
    local leaf = Leaf:new()
    h:select('@a_slot'):set(leaf)
    t.eq(h:get_parts('a_slot')[1], leaf)
    t.eq(leaf.ui.parent, h.ui)
    local view = h:get_parts('missing')
    t.eq(#view, 0)
    t.raises(function() view[1] = 1 end, 'read-only')
    h:destroy()
end)

t.case('ticks reach the final level; legacy bind props write the bind interface', function()
    local ticks = {}
    local T = com {ui.panel {ui.label {text = '@{color}'}}, prop = {color = com.legacy_bind_prop('color')},
        event = {on_tick = function(_, ms) ticks[#ticks + 1] = ms end}}
    local inst = T:new('decl_named')
    inst.color = 'green'
    t.eq({inst.bind.color, inst.color, ui.bind.decl_named == inst.bind}, {'green', 'green', true})
    testhost.frame(16)
    t.truthy(#ticks >= 1)
    inst:destroy()
end)

t.case('a nested instance follows its owner one way or both ways', function()
    local Part = com 'decl_part' {ui.panel {}, prop = {clr = 'none'}}
    local One = com 'decl_one' {ui.panel {Part 'p' {clr = com.bind.clr}}, prop = {clr = '#ff0000'}}
    local Two = com 'decl_two' {ui.panel {Part 'p' {clr = com.bibind.clr}}, prop = {clr = '#00ff00'}}
    local one, two = One:new(), Two:new()
    local p1, p2 = one:get_parts('p')[1], two:get_parts('p')[1]
    t.eq({p1.clr, p2.clr}, {'#ff0000', '#00ff00'}, 'bound defaults')
    one.clr, two.clr = 'a', 'b'
    t.eq({p1.clr, p2.clr}, {'a', 'b'})
    p1.clr, p2.clr = 'back1', 'back2'
    t.eq({one.clr, two.clr}, {'a', 'back2'})
    one:destroy()
    two:destroy()
    -- a prop that init changes from its default raises its event once
    local count = 0
    local Init = com {ui.panel {}, prop = {v = 1}, event = {on_prop_change_v = function() count = count + 1 end},
        method = {init = function(self) self.v = 2 end}}
    Init:new():destroy()
    t.eq(count, 1)
end)

t.case('a bound table prop reaches its part as a plain record of defaults and own values', function()
    local Lay = com {ui.panel {ui.panel 'box' {layout = com.bind.lay}}, prop = {lay = {width = 5, height = 6}}}
    local a = Lay:new()
    local box = a:get_parts('box')[1]
    t.eq(box.layout, {width = 5, height = 6})
    t.eq(getmetatable(box.layout), nil, 'no fallback left in the copy')
    a.lay.width = 7
    t.eq({box.layout.width, a.lay.width, a.lay.height}, {5, 7, 6}, 'a field write reaches binds of the field only')
    a.lay = {width = 8}
    t.eq(box.layout, {width = 8})
    a:destroy()
end)

t.case('init may suspend: new returns once it is resumed, directly and inside a template tree', function()
    local co = require 'Res/script/common/base/co'
    local Slow = com 'decl_slow' {ui.panel {}, prop = {ready = false},
        method = {init = function(self) co.sleep(10) self.ready = true end}}
    local got = {}
    co.async(function() got.direct = Slow:new().ready end)
    co.async(function() got.tree = ui.create(Slow {}).__ext.ready end)
    t.eq(got, {})
    testhost.frame(50)
    t.eq(got, {direct = true, tree = true})
end)

t.case('a key-frame state of a class sets its targets on entry', function()
    local K = com {ui.panel {ui.panel 'box' {}}, prop = {level = 0},
        state = {look = com.key_frame_state({'@box.color', 'level'})({on = {'#fff', 1}, off = {'#000', 2}})}}
    local k = K:new()
    k:set_state('look', 'on')
    t.eq({k:get_parts('box')[1].color, k.level, k:get_state('look')}, {'#fff', 1, 'on'})
    k:set_state('look', 'off')
    t.eq({k:get_parts('box')[1].color, k.level}, {'#000', 2})
    k:destroy()
end)

t.case('a field written through a bind name before the first frame reaches its two-way binds', function()
    local alias_changes = 0
    local H = com {
        ui.panel {ui.panel {name = 'box', layout = {height = com.bibind.h}, bind = {layout = {height = 'h'}}}},
        prop = {h = 10, box_h = com.alias '@box.layout.height'},
        event = {on_prop_change_box_h = function() alias_changes = alias_changes + 1 end},
    }
    local inst = H:new()
    local box = inst:get_parts('box')[1]
    alias_changes = 0
    inst.bind.h = 200
    t.eq({box.layout.height, inst.h, inst.box_h, alias_changes}, {200, 200, 200, 1})
    inst:destroy()
end)

t.case('rows of a shrinking repeated panel leave the part lists', function()
    local Row = com {ui.panel {}, prop = {v = 0}}
    local Rows = com {ui.panel {ui.panel {array = com.bind.n, Row 'row' {}}}, prop = {n = 3}}
    local inst = Rows:new()
    local rows = inst.part.row
    local first = rows[1]
    inst.n = 1
    t.eq({#rows, rows[1] == first, inst.part.row == rows}, {1, true, true})
    inst.n = 4
    t.eq(#rows, 4)
    inst.n = 0
    t.eq(#rows, 0)
    inst:destroy()
end)

t.case('a prototype pushed in front of a control keeps the control operations behind it', function()
    local tp = require 'Res/script/common/base/gui/table_prototype'
    local ctrl = ui.create(ui.panel {name = 'proto_front'})
    local front = {hello = function(self) return 'hello ' .. self.name end}
    tp.prototype_chain_push_front(ctrl, front)
    t.eq({ctrl:hello(), ctrl.show, type(ctrl.remove)}, {'hello proto_front', true, 'function'})
    t.raises(function() tp.prototype_chain_push_front(ctrl, setmetatable({}, {})) end, '基类对象已有__index或已有元表')
    ctrl:remove()
end)

t.case('an array part refuses a row count that is not a whole number of 0 to 10000', function()
    local Host = com {ui.panel {com.array {name = 'rows', default = 2, ui.label {}}}}
    local h = Host:new()
    local arr = h:get_parts('rows')[1]
    for _, bad in ipairs({0 / 0, math.huge, -math.huge, 1e300, -1, 10001}) do
        t.raises(function() arr:set(bad) end, 'array part: set count must be a number from 0 to 10000')
        t.eq({arr:get(), #h.ui.child}, {2, 2})
    end
    h:destroy()
end)

t.done()
