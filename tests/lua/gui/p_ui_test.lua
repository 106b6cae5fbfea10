-- The older control set: the registry, its creator and the simple controls.
local t = require 'testing'
local testhost = require 'testhost'
local ui = base.ui
local p_ui = base.p_ui
require 'Res/script/common/base/p_ui/btn'
require 'Res/script/common/base/p_ui/new_btn'
require 'Res/script/common/base/p_ui/checkbox'

local function event(control, name, ...)
    return testhost.callback('ui_events', name, control.id, ...)
end

local function host_props(control) return testhost.control(control.id).properties end

t.case('the registry reaches the template constructors and registers types', function()
    t.eq(p_ui.panel, ui.panel)
    t.eq(p_ui.create, ui.create)
    local made = {}
    local def = {
        event = {'on_ping'},
        data = function() return {count = 0} end,
        define = function(self) made[#made + 1] = 'define'; return ui.panel({id = self._prop.id}) end,
        init = function(self) made[#made + 1] = 'init' end,
        watch = function(self)
            made[#made + 1] = 'watch'
            return {level = function(...) made[#made + 1] = {...} end}
        end,
    }
    p_ui.register('probe', def)
    t.eq(p_ui.class.probe, def)
    local tpl = {id = 'probe1', bind = {level = 'lvl', on_ping = 'ping'}}
    t.eq(p_ui.probe(tpl), tpl)
    t.eq(tpl.class, 'probe')
    local root, api = ui.create(ui.panel({tpl}))
    t.eq(made, {'define', 'init', 'watch'})
    local inner = root.child[1]
    t.eq(inner.id, 'probe1')
    t.eq(ui.list.__cui__1, inner)
    api.lvl = 4
    t.eq(made[4], {4})
    -- a second instance of the type: the template's callback runs first,
    -- then the handler bound through the caller's store
    local second
    def.init = function(self) second = self end
    local pinged = {}
    local _, api2 = ui.create(ui.panel({p_ui.probe({bind = {on_ping = 'ping'},
        on_ping = function(...) pinged[#pinged + 1] = {'tpl', ...} end})}))
    t.eq(ui.list.__cui__2 ~= nil, true)
    second:emit('on_ping', 1, 2)
    api2.ping = function(...) pinged[#pinged + 1] = {'bound', ...} end
    second:emit('on_ping', 3)
    t.eq(pinged, {{'tpl', 1, 2}, {'tpl', 3}, {'bound', 3}})
    -- registering again starts the counter afresh
    p_ui.register('probe', def)
    ui.create(p_ui.probe({}))
    t.eq(ui.list.__cui__1 ~= inner, true)
    root:remove()
end)

t.case('a control falls back to its base control, then to the base behaviour', function()
    local base_def = {
        event = {},
        data = function() return {} end,
        define = function(self) return ui.panel({id = 'from_base'}) end,
        init = function() end,
        watch = function() return {} end,
    }
    p_ui.register('base_probe', base_def)
    p_ui.register('variant', {data = function() return {} end}, p_ui.class.base_probe)
    local root = ui.create(p_ui.variant({}))
    t.eq(root.id, 'from_base')
    t.eq(type(p_ui.class.variant.emit), 'function')
    p_ui.register('broken', {data = function() return {} end})
    t.truthy(not pcall(ui.create, p_ui.broken({})))
    root:remove()
end)

t.case('a text button hovers, clicks and keeps its fixed colours', function()
    local clicks = {}
    local root, api = ui.create(ui.panel({id = 'page',
        p_ui.btn({text = 'Go', color = '#000000', bind = {text = 'caption', on_click = 'clicked'},
                  on_click = function() clicks[#clicks + 1] = 'tpl' end})}))
    api.clicked = function() clicks[#clicks + 1] = 'bound' end
    testhost.frame()
    local panel = root.child[1]
    local label = panel.child[1]
    t.eq(host_props(panel).color, 'rgb(100, 200, 255)')
    t.eq(host_props(label).text, 'Go')
    t.eq(api.caption, 'Go')
    event(panel, 'on_mouse_enter')
    t.eq(host_props(panel).color, 'rgb(0, 0, 255)')
    event(panel, 'on_mouse_leave')
    t.eq(host_props(panel).color, 'rgb(100, 200, 255)')
    event(panel, 'on_click', 0, 1, 1)
    t.eq(clicks, {'tpl', 'bound'})
    api.caption = 'Stop'
    t.eq(host_props(label).text, 'Stop')
    root:remove()
end)

t.case('an image button shrinks while pressed and keeps its child binds private', function()
    local clicks = 0
    local root, api = ui.create(ui.panel({
        p_ui.new_btn({image = 'a.png', bind = {image = 'img', on_click = 'go'},
                      ui.label({text = 'in', bind = {text = 'inner'}})})}))
    api.go = function() clicks = clicks + 1 end
    testhost.frame()
    local panel = root.child[1]
    t.eq(host_props(panel).image, 'a.png')
    event(panel, 'on_mouse_down', 1, 1, 0)
    t.eq(host_props(panel).scale, 0.9)
    event(panel, 'on_click', 0, 1, 1)
    t.eq(host_props(panel).scale, 1)
    t.eq(clicks, 1)
    event(panel, 'on_mouse_down', 1, 1, 0)
    t.eq(host_props(panel).scale, 0.9, 'a press without a click stays down')
    api.img = 'b.png'
    t.eq(host_props(panel).image, 'b.png')
    t.eq(api.inner, nil)
    root:remove()
end)

t.case('ten check boxes in a repeated row are addressed by index', function()
    local seen = {}
    local root, api = ui.create(ui.panel({id = 'rows', array = 10,
        p_ui.checkbox({text = 'opt', checked = false,
                       bind = {checked = 'checked', text = 'text', on_checked = 'on_checked'}})}))
    for i = 1, 10 do
        api.on_checked[i] = function(state) seen[#seen + 1] = {i, state} end
    end
    testhost.frame()
    local third = root.child[3]
    local box, caption = third.child[1], third.child[2]
    t.eq(host_props(box).color, '#AABBFF')
    t.eq(host_props(caption).text, 'opt')
    event(box, 'on_click', 0, 1, 1)
    t.eq(host_props(box).color, '#5566FF')
    t.eq(seen, {{3, true}})
    api.checked[3] = true
    t.eq(seen, {{3, true}, {3, true}}, 'the same state still emits')
    api.checked[5] = true
    t.eq(host_props(root.child[5].child[1]).color, '#5566FF')
    api.text[2] = 'second'
    t.eq(host_props(root.child[2].child[2]).text, 'second')
    t.eq(host_props(caption).text, 'opt')
    root:remove()
end)

t.case('a check box colour changes the box, not the caption', function()
    local root = ui.create(p_ui.checkbox({text = 'x', color = '#123456', checked = true}))
    testhost.frame()
    t.eq(host_props(root.child[1]).color, '#5566FF')
    t.eq(host_props(root.child[2]).font.color, '#AABBFF')
    root:remove()
end)

t.done()
