-- The older set's drop-down select.
local t = require 'testing'
local testhost = require 'testhost'
local ui = base.ui
local p_ui = base.p_ui
require 'Res/script/common/base/p_ui/select'

local function props(control) return testhost.control(control.id).properties end
local function event(control, name) return testhost.callback('ui_events', name, control.id, 0, 1, 1) end
local function settle() for _ = 1, 4 do testhost.frame() end end

t.case('a select 80 high opens its options, each 80 high, and reports every choice', function()
    local changes = {}
    local root, api = ui.create(ui.panel({layout = {width = 300, height = 80},
        p_ui.select({options = {'a', 'b', 'c'}, selected = 'a',
                     bind = {options = 'options', selected = 'selected', on_selected_changed = 'changed'}})}))
    api.changed = function(old, new) changes[#changes + 1] = {old, new} end
    settle()
    local select = root.child[1]
    local field, list = select.child[1], select.child[2]
    t.eq(testhost.control(select.id).rect.height, 80)
    t.eq(#list.child, 3)
    for _, option in ipairs(list.child) do t.eq(props(option).layout.height, 80) end
    t.eq(props(field).text, 'a')
    t.eq(props(list).show, false)
    event(field, 'on_click')
    t.eq(props(list).show, true)
    local b = list.child[2]
    event(b, 'on_mouse_enter')
    t.eq(props(b).color, '#999999')
    event(b, 'on_mouse_leave')
    t.eq(props(b).color, '#AAAAAA')
    event(b, 'on_click')
    t.eq(props(list).show, false)
    t.eq(props(field).text, 'b')
    event(field, 'on_click')
    event(list.child[2], 'on_click')
    t.eq(changes, {{'a', 'b'}, {'b', 'b'}}, 'the same choice still reports')
    api.selected = 'zzz'
    t.eq(props(field).text, 'zzz')
    t.eq(#changes, 2, 'writing selected emits nothing')
    api.options = {'x', 'y', 'z', 'w'}
    api.options = {'p', 'q'}
    settle()
    t.eq(#list.child, 2, 'the last options, once')
    t.eq(props(list.child[2]).text, 'q')
    api.options = {}
    settle()
    t.eq(#list.child, 0)
    root:remove()
end)

t.done()
