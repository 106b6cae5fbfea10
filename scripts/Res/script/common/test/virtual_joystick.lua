-- The four joysticks of the template builders; the last is placed, and
-- every joystick event prints its text, then x, y and percent.
local ui = base.ui
local control = base.control

local EVENTS = {
    on_vj_press = 'vj press', on_vj_release = 'vj release', on_vj_move_start = 'vj move start',
    on_vj_move = 'vj move', on_vj_move_end = 'vj move end',
}
local function events()
    local bound = {}
    for name in pairs(EVENTS) do bound[name] = name end
    return {event = bound}
end

control.move_virtual_joystick_template(
    {name = 'move_vj', layout = {width = 400, height = 400}, bind = events()},
    {layout = {grow_width = 1, grow_height = 1}},
    {name = 'move_vj_slider', layout = {grow_width = 0.5, grow_height = 0.5}})
control.move_virtual_joystick_press_center_template(
    {name = 'move_vj_press_center', layout = {grow_height = 1, grow_width = 0.5}, bind = events()},
    {show = false, layout = {grow_height = 0.5, ratio = {1, 1}}},
    {name = 'move_vj_slider_press_center', show = false, vj_move_radius = 0.25,
     layout = {grow_height = 0.25, ratio = {1, 1}}})
control.spell_virtual_joystick_template(
    {name = 'spell_vj', layout = {width = 400, height = 400}, bind = events()},
    {show = false, layout = {grow_width = 1, grow_height = 1}},
    {layout = {grow_width = 0.5, grow_height = 0.5}},
    {name = 'spell_vj_slider', show = false, layout = {grow_width = 0.5, grow_height = 0.5}})
local placed = control.spell_virtual_joystick_press_center_template(
    {name = 'spell_vj_press_center', vj_active_percent = 0.5, layout = {grow_height = 1, grow_width = 0.5},
     bind = events()},
    {show = false, layout = {grow_height = 0.5, ratio = {1, 1}, translate = {0.3, 0.3}}},
    {layout = {grow_height = 0.25, ratio = {1, 1}, translate = {0.3, 0.3}}},
    {name = 'spell_vj_slider_press_center', show = false, vj_move_radius = 0.25,
     layout = {grow_height = 0.25, ratio = {1, 1}, translate = {0.3, 0.3}}})

local _, bind = ui.create(ui.panel({layout = {direction = 'row', grow_width = 1, grow_height = 1}, placed}), 'vjs')
for name, text in pairs(EVENTS) do
    bind[name] = function(x, y, percent)
        print(text)
        print(x)
        print(y)
        print(percent)
    end
end
