-- The component suite's sketches that the suite does not run: the second
-- generation class over the host's component building (a stand-in of it
-- here), and the example component module.
local t = require 'testing'
local testhost = require 'testhost'
local builder = require 'component_builder'
local ui_element = require 'Res/script/common/base/gui/cxx_component/ui_element'
local lib = ui_element.panel.lib

t.case('the common library is reached by names relative to its folder too', function()
    t.eq(require 'base.gui.component' == require 'Res/script/common/base/gui/component', true)
end)

t.case('classes over the host component building: part maps, parts, host and own props', function()
    local component_v2 = require 'Res/script/test/new_gui_custom_component/cxx_component'
    -- What the module made as it loaded: one Com1, its root and two parts.
    t.eq(#builder.created, 1)
    local com1 = builder.created[1]
    t.eq({com1.type_name, #com1.parts}, {'Com1', 2})
    t.eq({lib.get_color(com1.root), lib.get_layout(com1.root)}, {100, {}})

    local panel = component_v2 'panel' {lib = lib, prop = {color = '#000000'}}
    local nested = panel 'X,Y' {}
    local Two = component_v2 'Two' {
        panel {
            panel 'X' {name = 'x1', nested},
            panel 'Y' {},
        },
        method = {hello = function(self) return 'hello ' .. self.__class.type_name end},
    }
    t.eq(Two.part_tag_to_part_indices, {X = {1, 2}, Y = {2, 3}})
    t.eq(panel 'Z' {}.__tags, {'Z'})
    t.eq(nested.__tags, {'X', 'Y'}, 'a nested tagged template keeps its own tags')

    local two = Two:new()
    local made = builder.created[#builder.created]
    t.eq({#two:get_parts('X'), #two:get_parts('Y'), #two:get_parts('none')}, {2, 2, 0})
    t.eq({two:get_part('Y') == two:get_parts(2)[1], two:get_part('X')[0] == made.parts[1]}, {true, true})
    t.eq(two:hello(), 'hello Two')
    t.eq(two.color, '#000000', 'a property the host does not hold reads the declared prop')
    two.color = '#123456'
    t.eq({two.color, lib.get_color(made.root), two.prop.color}, {'#123456', '#123456', '#123456'})
    two:get_part('X').clip = true
    t.eq(lib.get_clip(made.parts[1]), true)
    two.free = 5
    t.eq({two.free, rawget(two.builtin_prop, 'free'), rawget(two.prop, 'free')}, {5, 5, 5})

    -- A class over a native class: host properties and the native class only.
    local p = panel:new()
    t.eq({p.color, p.hello, type(p.get_color)}, {nil, nil, 'function'})
    p.color = '#abcdef'
    t.eq(p.color, '#abcdef')
end)

t.case('the example component sets its height, its prop and its animated state', function()
    local my_com = require 'Res/script/test/new_gui_custom_component/my_com'
    t.eq(my_com.name, 'my_com')
    local inst = my_com:new()
    local b = inst:get_parts('b')[1]
    t.eq({inst.ui.layout.height, inst.light_height, inst.v0, inst:get_state('main_state')}, {300, 300, 321, 1})
    for _ = 1, 12 do testhost.frame(1000) end
    t.eq({b.layout.width, b.layout.height, inst.light_height}, {300, 200, 555})
    inst:destroy()
end)

t.done()
