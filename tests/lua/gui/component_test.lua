-- Components, a joystick and the confirm dialog as a map script uses them.
local t = require 'testing'
local testhost = require 'testhost'
local ui = base.ui
local co = require 'Res/script/common/base/co'
local confirm = require 'Res/script/common/base/confirm'

t.case('a counter component shows its prop through a placeholder and follows its caller', function()
    local Counter = ui.component('counter')
    function Counter:define()
        self.props = {count = {default = 0, setter = function(v) self.bind.shown = 'count ' .. v end}}
        self.template = ui.panel({ui.label({text = self.bind.shown})})
    end
    local root, api = ui.create(ui.panel({id = 'page', Counter({id = 'counter', bind = {count = 'n'}})}))
    testhost.frame()
    local function shown() return testhost.control(testhost.control('counter').children[1]).properties.text end
    t.eq(shown(), 'count 0')
    api.n = 7
    t.eq(shown(), 'count 7')
    root:remove()
    t.eq(testhost.control('counter'), nil)
end)

t.case('a joystick is made of slider layers, each with its listener', function()
    local stick = base.control.move_virtual_joystick_template({id = 'stick'}, {id = 'bg'}, {id = 'knob'})
    local root = ui.create(stick)
    testhost.frame()
    t.eq(testhost.control('stick').properties.vj_press_region_type, 1)
    t.eq(testhost.control('knob').properties.vj_move_radius, 0.5)
    t.eq(#testhost.control('bg').children, 1)
    root:remove()
end)

t.case('a flow waits for the answer to its question', function()
    local steps = {}
    co.async(function()
        steps[#steps + 1] = 'asked'
        steps[#steps + 1] = tostring(confirm.confirm('Leave?', '退  出'))
    end)
    t.eq(steps, {'asked'})
    t.eq(confirm.is_show(), true)
    ui.bind.confirm.on_cancel()
    t.eq(steps, {'asked', 'false'})
    t.eq(confirm.is_show(), false)
end)

t.done()
