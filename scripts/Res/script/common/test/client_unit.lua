-- A unit shown on this client alone while a mouse button is held: it
-- follows the mouse, turns 100 degrees and grows 0.1 a second, and its buff
-- goes about three seconds after each tick that renewed it.
local host = require 'host'
local game = base.game

local UNIT_TYPE, BUFF = 'Footman', 'Slow'

local held = false
local current = 0
local facing = 0
local scale = 0.5

local function mouse_point()
    return base.screen:input_mouse():get_point()
end

game:event('鼠标-按下', function()
    local _, id = host.create_unit(UNIT_TYPE)
    current = id
    local point = mouse_point()
    scale = 0.5
    host.set_unit_location(current, point[1], point[2], 10)
    host.set_unit_facing(current, 180)
    host.set_unit_scale(current, 2)
    host.add_unit_buff(current, BUFF)
    host.play_unit_animation(current, 'Idle')
    held = true
end)

game:event('鼠标-松开', function()
    host.remove_unit(current)
    held = false
    scale = 0.5
end)

base.loop(10, function()
    if not held then return end
    local point = mouse_point()
    facing = (facing + 1) % 360
    scale = scale + 0.001
    host.set_unit_facing(current, facing)
    host.set_unit_scale(current, scale)
    host.set_unit_location(current, point[1], point[2], 10)
    base.wait(3000, function() host.remove_unit_buff(current, BUFF) end)
end)
