-- What the declarative components stand on, driven the way they drive it:
-- parts registered while templates are created, selectors over the live
-- part lists, two-way binds, alias props, key-frame states, the control
-- utilities and the native control classes.
local t = require 'testing'
local testhost = require 'testhost'
local ui = base.ui
local cu = require 'Res/script/common/base/gui/control_util'
local sel = require 'Res/script/common/base/gui/selector'
local bibind = require 'Res/script/common/base/gui/bibind'
local alias = require 'Res/script/common/base/gui/alias_prop'
local kfs = require 'Res/script/common/base/gui/key_frame_state'
local proto = require 'Res/script/common/base/gui/table_prototype'
local tu = require 'Res/script/common/base/gui/table_util'
local element = require 'Res/script/common/base/gui/cxx_component/ui_element'

-- A stand-in component instance over a root control: its props store
-- values, answer computed props by their get/set, pass undefined names to
-- the root and dispatch every write, recording the change events.
local function component(root, defined)
    local class = {prop = defined or {}}
    local inst = {__class = class, ui = root, base = root, __part = {}, child = {}, changes = {}}
    local values = {}
    inst.values = values
    inst.prop = setmetatable({}, {
        __index = function(_, k)
            local v = values[k]
            if type(v) == 'table' and v.__type == 'getset' then return (v.get(inst, v, k)) end
            if class.prop[k] == nil then return root[k] end
            return v
        end,
        __newindex = function(_, k, v)
            if class.prop[k] == nil then return cu.set_ctrl_prop(root, k, v) end
            local a = values[k]
            if type(a) == 'table' and a.__type == 'getset' then
                if not a.set(inst, v, a, k) then return end
            else
                values[k] = v
            end
            inst.changes[#inst.changes + 1] = k
            bibind.dispatch_bibind(inst, k, v)
        end})
    root.__ext = inst
    return inst
end

-- Creates a template whose tagged nodes become parts of `owner`.
local function create_parts(owner, tmpl)
    cu.push_creating_component(owner)
    local root = ui.create(tmpl)
    cu.pop_creating_component()
    return root
end

local function part(tags, tmpl)
    tmpl.__component_node = {part_tags = tags}
    return tmpl
end

local function joined(lines)
    local out = {}
    for i, line in ipairs(lines) do out[i] = line.text end
    return table.concat(out, '\n')
end

local function ids(list)
    local out = {}
    for i, c in ipairs(list) do out[i] = c.id end
    return out
end

t.case('selector texts parse into steps and path keys', function()
    for _, case in ipairs({
        {'@p3.layout.height', {'@', 'p3', 'layout', 'height'}},
        {'@', {'@', ''}},
        {'', {''}},
        {'a@b', {'a@b'}},
        {'#x.y', {'#', 'x', 'y'}},
        {'a..b.', {'a', '', 'b', ''}},
    }) do
        t.eq(sel.parse_simple_selector_info(case[1]), case[2], case[1])
    end
end)

t.case('steps narrow to the owners\' live part lists, path keys collect', function()
    local root = ui.create(ui.panel({id = 'owner'}))
    local owner = component(root)
    create_parts(owner, ui.panel({
        part({'a'}, ui.label({id = 'a1'})),
        ui.panel({part({'a'}, ui.label({id = 'a2'})), part({'a', 'b'}, ui.label({id = 'a3', text = 'three'}))}),
    }))
    -- the part tagged ccc is itself a component with a part b
    local inner = component(ui.create(ui.panel({})), {c0 = true})
    cu.register_as_component_part(inner, owner, {part_tags = {'ccc'}})
    inner.prop.c0 = 'zero'
    local b = {id = 'ib', removed = false}
    inner.__part.b = {b}
    for _, case in ipairs({
        {'@a', {'a1', 'a2', 'a3'}},
        {'@b', {'a3'}},
        {'@x', {}},
        {'@3', {}},
    }) do
        t.eq(ids({sel.get_by_selector_str(owner, case[1])}), case[2], case[1])
    end
    t.eq({sel.get_by_selector_str(owner, '@a.text')}, {'three'}, 'absent values are not collected')
    t.eq({sel.get_by_selector_str(owner, '@ccc.c0')}, {'zero'})
    t.eq(ids({sel.get_by_selector_str(owner, '@ccc.@b')}), {'ib'})
    t.eq({sel.get_by_selector_str(owner, '@')}, {owner}, 'an empty tag is the source')
    t.eq({sel.get_by_selector_str(root, '@a')}, {}, 'a host control has no parts')
    local s = sel.select_from_string(owner, '@a.#n')
    t.eq({s[1], s[2], s[3]}, {'#', 'n', nil})
    -- a part joining later is seen by a selector built before
    local later = sel.select_from_string(owner, '@a')
    create_parts(owner, part({'a'}, ui.label({id = 'a4'})))
    t.eq(ids({later:get()}), {'a1', 'a2', 'a3', 'a4'})
    sel.select_from_string(owner, '@ccc.c0'):set('set')
    t.eq(inner.prop.c0, 'set')
    local seen = {}
    sel.foreach_target_ctrl(later, function(c) seen[#seen + 1] = c.id; return c.id == 'a2' end)
    t.eq(seen, {'a1', 'a2'})
    root:remove()
end)

t.case('removal unregisters the control itself, tags and rows alike', function()
    local root = ui.create(ui.panel({}))
    local owner = component(root)
    local function row(id)
        local x = ui.label({id = id})
        x.__component_node = {part_tags = {'r'}, part_idx = 7}
        return x
    end
    create_parts(owner, ui.panel({row('r1'), row('r2')}))
    t.eq(ids(owner.__part[7]), {'r1', 'r2'})
    owner.__part.r[1]:remove()
    t.eq(ids(owner.__part.r), {'r2'})
    t.eq(ids(owner.__part[7]), {'r2'}, 'the index list loses the removed row, not its last entry')
    t.eq(cu.get_owner_component(owner.__part.r[1]), owner)
    root:remove()
end)

-- Three host controls bound in a ring: a.x -> b.y -> c.z -> a.x.
local function ring()
    local a, b, c = ui.create(ui.panel({id = 'ra'})), ui.create(ui.panel({id = 'rb'})), ui.create(ui.panel({id = 'rc'}))
    local heard = {}
    for _, ctrl in ipairs({a, b, c}) do
        ctrl.__on_prop_changed = function(self, path, value)
            heard[#heard + 1] = self.id .. '.' .. (type(path) == 'table' and table.concat(path, '.') or path) .. '=' .. tostring(value)
        end
    end
    bibind.register_bibind(a, 'x', sel.build_selector({'y'}, b))
    bibind.register_bibind(b, 'y', sel.build_selector({'z'}, c))
    bibind.register_bibind(c, 'z', sel.build_selector({'x'}, a))
    return a, b, c, heard
end

t.case('a ring of two-way binds settles after each control was set once', function()
    local a, b, c, heard = ring()
    testhost.frame()
    cu.set_ctrl_prop(a, 'x', 5)
    -- binds first, then each control's own hook: the farthest hears first
    t.eq(heard, {'rc.z=5', 'rb.y=5', 'ra.x=5'})
    t.eq({a.x, b.y, c.z}, {5, 5, 5})
    t.eq(testhost.control('rc').properties.z, 5)
    heard[1], heard[2], heard[3] = nil, nil, nil
    cu.set_ctrl_prop(c, 'z', 6)
    t.eq(heard, {'ra.x=6', 'rb.y=6', 'rc.z=6'}, 'the marks were emptied after the first dispatch')
    for _, ctrl in ipairs({a, b, c}) do ctrl:remove() end
end)

t.case('an error inside a bind target leaves later dispatches working', function()
    local a, b, c, heard = ring()
    local fail = true
    b.__on_prop_changed = function(self, path, value)
        heard[#heard + 1] = 'rb'
        if fail then error('target failed') end
    end
    t.raises(function() cu.set_ctrl_prop(a, 'x', 1) end, 'target failed')
    fail = false
    for i = #heard, 1, -1 do heard[i] = nil end
    cu.set_ctrl_prop(a, 'x', 2)
    t.eq(heard, {'rc.z=2', 'rb', 'ra.x=2'})
    t.eq(c.z, 2)
    for _, ctrl in ipairs({a, b, c}) do ctrl:remove() end
end)

t.case('paths are compared whole; unbound changes light nothing', function()
    local a, b = ui.create(ui.panel({})), ui.create(ui.panel({}))
    bibind.register_bind(a, {'layout'}, sel.build_selector({'whole'}, b))
    bibind.register_bind(a, {'layout', 'width'}, sel.build_selector({'w'}, b))
    cu.set_ctrl_prop(a, {'layout', 'width'}, 10)
    t.eq({b.whole, b.w}, {nil, 10})
    cu.set_ctrl_prop(a, 'layout', {height = 3})
    t.eq(b.whole, {height = 3})
    t.eq(a.layout, {height = 3})
    -- a component property it does not define goes to its base control
    local owner = component(ui.create(ui.panel({})))
    t.eq(bibind.register_bind(owner, 'data', sel.build_selector({'d'}, b)), owner.ui)
    owner.prop.data = 4
    t.eq({owner.ui.data, b.d}, {4, 4})
    a:remove(); b:remove(); owner.ui:remove()
end)

t.case('an alias prop reads the first part, writes all, and hears changes from the parts', function()
    local root = ui.create(ui.panel({}))
    local owner = component(root, {title = true})
    create_parts(owner, ui.panel({part({'h'}, ui.label({id = 'h1'})), part({'h'}, ui.label({id = 'h2', text = 'two'}))}))
    local def = alias.alias('@h.text')
    t.eq({def[1], def[2], def[3]}, {'@', 'h', 'text'})
    owner.values.title = def:build(owner, 'title')
    t.eq(owner.prop.title, 'two')
    owner.prop.title = 'both'
    t.eq({owner.__part.h[1].text, owner.__part.h[2].text}, {'both', 'both'})
    owner.prop.title = 'both'
    t.eq(#owner.changes, 2, 'the change event is raised even when nothing changed')
    cu.set_ctrl_prop(owner.__part.h[2], 'text', 'from the part')
    t.eq(owner.changes[3], 'title')
    t.eq(owner.__part.h[1].text, 'from the part')
    owner.__part.h[1]:remove()
    owner.__part.h[1]:remove()
    t.eq(owner.prop.title, nil)
    owner.prop.title = 'none'
    t.eq(#owner.changes, 4)
    root:remove()
end)

t.case('re-parenting before and after the host created the controls', function()
    local p1, p2 = ui.create(ui.panel({id = 'p1'})), ui.create(ui.panel({id = 'p2'}))
    local child = ui.create(ui.label({id = 'kid'}))
    cu.move_to_new_parent(child, p1)
    cu.move_to_new_parent(child, p2)
    t.eq({#p1.child, p2.child[1]}, {0, child})
    testhost.frame()
    t.eq(testhost.control('kid').parent, 'p2', 'a waiting control is created where it is then')
    cu.move_to_new_parent(child, p1)
    t.eq(testhost.control('kid').parent, 'p1', 'both created: at once')
    local p3 = ui.create(ui.panel({id = 'p3'}))
    cu.move_to_new_parent(child, p3)
    t.eq(testhost.control('kid').parent, 'p1')
    testhost.frame()
    testhost.frame()
    t.eq(testhost.control('kid').parent, 'p3', 'through the next frame, once the new parent is created')
    -- a component moved under a ui control leaves its component parent
    local host_parent = component(ui.create(ui.panel({})))
    local moved = component(ui.create(ui.panel({})))
    cu.move_to_new_parent(moved, host_parent)
    t.eq(host_parent.child[1], moved)
    t.eq(moved.parent, host_parent)
    cu.move_to_new_parent(moved, p1)
    t.eq(#host_parent.child, 0)
    t.eq(moved.parent, p1)
    t.eq(cu.get_parent(moved), p1)
    t.eq(cu.get_children(p1), {moved})
    for _, c in ipairs({p1, p2, p3, host_parent.ui}) do c:remove() end
end)

t.case('sibling positions order the host and the script side alike', function()
    for _, case in ipairs({
        {0, {'s1', 's3', 's2'}},
        {1, {'s1', 's2', 's3'}},
        {2, {'s3', 's1', 's2'}},
        {3, {'s1', 's2', 's3'}},
        {7, {'s1', 's3', 's2'}},
    }) do
        local parent = ui.create(ui.panel({id = 'sp', ui.label({id = 's1'}), ui.label({id = 's2'}), ui.label({id = 's3'})}))
        testhost.frame()
        local s3, s2 = parent.child[3], parent.child[2]
        cu.as_sibling_of(s3, s2, case[1])
        t.eq(ids(parent.child), case[2], 'script side, position ' .. case[1])
        t.eq(testhost.control('sp').children, case[2], 'host, position ' .. case[1])
        parent:remove()
    end
    -- not yet created: through the next frame, under the target's parent
    local a = ui.create(ui.panel({id = 'qa', ui.label({id = 'q1'})}))
    local b = ui.create(ui.label({id = 'q0'}))
    cu.as_first_sibling_of(b, a.child[1])
    t.eq(ids(a.child), {'q0', 'q1'})
    testhost.frame()
    testhost.frame()
    t.eq(testhost.control('qa').children, {'q0', 'q1'})
    a:remove()
end)

t.case('a move under the control itself or its descendants is refused with a warning', function()
    local outer = ui.create(ui.panel({id = 'cy_outer', ui.panel({id = 'cy_mid', ui.label({id = 'cy_leaf'})})}))
    local mid = outer.child[1]
    local leaf = mid.child[1]
    local top = outer.parent
    testhost.frame()
    for _, move in ipairs({
        {'move_to_new_parent', function() cu.move_to_new_parent(outer, outer) end},
        {'move_to_new_parent', function() cu.move_to_new_parent(outer, leaf) end},
        {'move_to_new_parent', function() cu.move_to_new_parent(component(outer), component(mid)) end},
        {'as_sibling_of', function() cu.as_sibling_of(outer, mid, 1) end},
        {'as_sibling_of', function() cu.as_first_sibling_of(mid, leaf) end},
    }) do
        local lines = t.lines_since(function() move[2]() end)
        t.eq(lines[#lines], {level = 'warn', text = move[1] .. ': a control cannot go under itself or its descendants'})
        testhost.frame()
        t.eq({outer.parent, mid.parent, leaf.parent}, {top, outer, mid}, 'script side unchanged')
        t.eq({ids(outer.child), ids(mid.child)}, {{'cy_mid'}, {'cy_leaf'}})
        t.eq({testhost.control('cy_mid').parent, testhost.control('cy_leaf').parent}, {'cy_outer', 'cy_mid'}, 'host unchanged')
    end
    outer:remove()
end)

t.case('on-created tasks run at once or after the batch, in order', function()
    local c = ui.create(ui.panel({}))
    local ran = {}
    cu.call_after_created(c, function(x) ran[#ran + 1] = 'first' end)
    cu.call_after_created(c, function(x) ran[#ran + 1] = x == c and 'second' end)
    t.eq(ran, {})
    testhost.frame()
    t.eq(ran, {'first', 'second'})
    cu.call_after_created(c, function() ran[#ran + 1] = 'now' end)
    t.eq(ran[3], 'now')
    c:remove()
end)

t.case('property writes by path, their messages and existence', function()
    local c = ui.create(ui.panel({id = 'pw', layout = {width = 1, height = 2}}))
    testhost.frame()
    cu.set_ctrl_prop(c, {'layout', 'width'}, 100)
    t.eq(testhost.control('pw').properties.layout.width, 100)
    t.eq(c.layout, {width = 100, height = 2})
    t.eq(cu.get_ctrl_prop(c, {'layout', 'height'}), 2)
    local lines = t.lines_since(function()
        c.note = 'text'
        cu.set_ctrl_prop(c, {'note', 'x'}, 1)
        cu.set_ctrl_prop(c, {'fresh', 'x'}, 1)
    end)
    t.eq(c.note, 'text')
    t.eq(c.fresh, {x = 1})
    t.truthy(joined(lines):find('对应属性不是表属性：note', 1, true))
    t.truthy(joined(lines):find('创建表属性：fresh', 1, true))
    local click = function() end
    cu.set_ctrl_prop(c, {'event', 'on_click'}, click)
    t.eq(c.event.on_click, click)
    c:remove()
    local ok, same
    lines = t.lines_since(function() ok, same = cu.expect_ctrl_exists(c) end)
    t.eq({ok, same}, {false, c})
    t.truthy(joined(lines):find('访问被删除对象', 1, true))
end)

t.case('replacing a part by a template keeps its place in selectors and its binds', function()
    local root = ui.create(ui.panel({id = 'rp'}))
    local owner = component(root)
    create_parts(owner, ui.panel({part({'h'}, ui.label({id = 'old'}))}))
    testhost.frame()
    local h = sel.select_from_string(owner, '@h')
    local old = h:get()
    local other = ui.create(ui.panel({}))
    bibind.register_bind(old, 'text', sel.build_selector({'seen'}, other))
    local parent = old.parent
    h:set(ui.label({id = 'new'}))
    t.eq(old.removed, true)
    local new = h:get()
    t.eq(new.id, 'new')
    t.eq(parent.child[#parent.child], new)
    cu.set_ctrl_prop(new, 'text', 'hi')
    t.eq(other.seen, 'hi', 'the binds now start from the replacement')
    root:remove(); other:remove()
end)

t.case('key-frame states set at once or animate on the root once created', function()
    local root = ui.create(ui.panel({id = 'kf'}))
    local owner = component(root, {_slider_opacity = true, b_height = true})
    local fade = kfs.key_frame_state_info({'_slider_opacity'})({
        show = {kfs.anim_trans({1, time = 100})},
        hide = {kfs.anim_trans({0, time = 100})},
    })
    t.eq(fade.__data.show[1].time, 100)
    owner.prop._slider_opacity = 0
    fade.show(owner, nil, 'show')
    t.eq(#testhost.calls('animate'), 0, 'waits for the root to be created')
    testhost.frame()
    local calls = testhost.calls('animate')
    t.eq(#calls, 1)
    t.eq({calls[1][1], calls[1][2], calls[1][4], calls[1][5], calls[1][7]}, {'kf', 'show1', 0, 1, 100})
    testhost.frame(50)
    t.eq(owner.prop._slider_opacity, 0.5)
    testhost.frame(50)
    t.eq(owner.prop._slider_opacity, 1)
    fade.hide(owner, 'show', 'hide')
    t.eq(testhost.calls('animate')[2][2], 'hide1')
    testhost.frame(100)
    t.eq(owner.prop._slider_opacity, 0)
    -- plain values at once; short frames leave absent, long ones are cut
    local plain = kfs.key_frame_state_info({'b_height', '_slider_opacity'})({big = {555}, none = {}, both = {1, 2, 3}})
    plain.big(owner, nil, 'big')
    t.eq({owner.prop.b_height, owner.prop._slider_opacity}, {555, nil})
    plain.both(owner, nil, 'both')
    t.eq({owner.prop.b_height, owner.prop._slider_opacity}, {1, 2})
    local three = {kfs.anim_trans({1, 2, 3, time = 10000})}
    t.eq(#three, 3)
    t.eq({three[3][1], three[3].time, three[3].__type}, {3, 10000, 'transition'})
    local two = {kfs.anim_trans({1, 2})}
    t.eq({two[1].time, two[2][1]}, {500, 2})
    root:remove()
end)

t.case('prototypes fall back along their chains', function()
    local class = proto.prototype:__new({hello = function() return 'hi' end})
    local obj = class:__new()
    t.eq({obj.hello(), obj.__new ~= nil}, {'hi', true})
    local inherit = proto.data_inherit(function(r) r.a = 1 end, function(r) return {b = r.a} end)
    t.eq(inherit({}), {b = 1})
    local made = proto.make_class(function(r) r.x = 1 end, {new = function(self, r) r.made = true; return r, 2 end})
    t.eq({made()}, {{x = 1, made = true}, 2})
    local chained = proto.prototype:__new({})
    t.raises(function() proto.prototype_chain_push_front({}, chained) end, '基类对象已有__index或已有元表')
    t.raises(function() proto.prototype_chain_push_front(setmetatable({}, {}), {}) end, '对象原来的元表不是原型对象')
    local front = {early = 'e'}
    t.eq(proto.prototype_chain_push_front(obj, front), obj)
    t.eq({obj.early, obj.hello()}, {'e', 'hi'})
end)

t.case('table walks: breadth first with parents, and by property path', function()
    local visited = {}
    tu.iterate_table_recursively_bf({a = {deep = {}}, b = 1, 'list'}, function(k, v, parent)
        visited[#visited + 1] = tostring(k) .. (parent and '<' .. tostring(parent[2]) or '')
        return k == nil
    end)
    table.sort(visited)
    t.eq(visited, {'a<nil', 'b<nil', 'nil'})
    local cyclic = {}
    cyclic.self = cyclic
    local n = 0
    tu.iterate_table_recursively_bf(cyclic, function() n = n + 1; return true end)
    t.eq(n, 2, 'a record holding itself is not entered again')
    local r = {layout = {width = 100}}
    for _, case in ipairs({
        {{'layout', 'width'}, 100}, {{'layout', 'width', 'x'}, nil}, {'color', nil}, {5, nil}, {{}, r},
    }) do
        t.eq(tu.get_prop(r, case[1]), case[2])
    end
end)

t.case('native control classes read and write the host object', function()
    local panel = element.panel
    t.eq({panel.name, panel.type_name}, {'cxx_component::panel', 'panel'})
    local a, b = panel:new('ignored'), panel:new()
    local made = testhost.natives()
    t.eq({made[#made - 1].id, made[#made].id, made[#made].name, made[#made].type, made[#made].parent},
         {'1', '2', '', 'panel', 'main'})
    a.opacity = 0.5
    a.layout = {width = 3}
    a.unknown = 1
    t.eq({a.opacity, a.layout.width, a.unknown, b.opacity}, {0.5, 3, nil, nil})
    t.eq(a.new, panel.lib.new, 'the library\'s functions come first')
    local wrapper = panel:__ext(a)
    t.eq(wrapper.opacity, 0.5)
    wrapper.opacity = 0.25
    t.eq(a.opacity, 0.25)
    local tmpl = {}
    t.eq(panel(tmpl).__class, panel)
end)

t.case('long walks loop: 200000 entries, and visitors that yield part way', function()
    local wide, n = {}, 200000
    for i = 1, n do wide['k' .. i] = i end
    local visits = 0
    tu.iterate_table_recursively_bf(wide, function() visits = visits + 1; return true end)
    t.eq(visits, n + 1)
    -- a visitor that yields: the walk goes on where it stopped, to the end
    visits = 0
    local walk = coroutine.wrap(function()
        tu.iterate_table_recursively_bf(wide, function()
            visits = visits + 1
            if visits % 50000 == 0 then coroutine.yield(visits) end
            return true
        end)
        return 'done'
    end)
    t.eq({walk(), walk(), walk(), walk(), walk()}, {50000, 100000, 150000, 200000, 'done'})
    t.eq(visits, n + 1)

    local root = ui.create(ui.panel({}))
    local owner = component(root)
    local rows = ui.panel({})
    local count = 20000
    for i = 1, count do rows[i] = part({'w'}, ui.label({})) end
    create_parts(owner, rows)
    local targets = sel.select_from_string(owner, '@w')
    local seen = 0
    sel.foreach_target_ctrl(targets, function() seen = seen + 1 end)
    t.eq(seen, count)
    seen = 0
    local each = coroutine.wrap(function()
        sel.foreach_target_ctrl(targets, function()
            seen = seen + 1
            if seen == 10 then coroutine.yield('paused') end
            return seen == count - 1
        end)
        return 'stopped'
    end)
    t.eq({each(), each()}, {'paused', 'stopped'})
    t.eq(seen, count - 1)
    root:remove()
end)

t.done()
