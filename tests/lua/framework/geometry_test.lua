-- Degrees, tolerant comparisons, points and positions.
local t = require 'testing'
local m = base.math
local point, position = base.point, base.position

local function near(a, b) return math.abs(a - b) < 1e-9 end

t.case('the degree functions', function()
    local cases = {
        {m.sin(30), 0.5}, {m.cos(60), 0.5}, {m.tan(45), 1}, {m.asin(1), 90}, {m.acos(0), 90},
        {m.atan(1), 45}, {m.atan(1, -1), 135}, {m.atan(-1, -1), -135}, {m.atan(0, -1), 180},
    }
    for i, c in ipairs(cases) do t.truthy(near(c[1], c[2]), 'case ' .. i .. ' gave ' .. c[1]) end
end)

t.case('comparisons allow a difference of 0.00001 either way', function()
    --            a    b          eq     ueq    lt     le    gt     ge
    local cases = {
        {1.0, 1.000005, true, false, false, true, false, true},
        {1.0, 1.0001, false, true, true, true, false, false},
        {1.0001, 1.0, false, true, false, false, true, true},
        {2, 2, true, false, false, true, false, true},
    }
    local names = {'float_eq', 'float_ueq', 'float_lt', 'float_le', 'float_gt', 'float_ge'}
    for _, c in ipairs(cases) do
        for k, name in ipairs(names) do
            t.eq(m[name](c[1], c[2]), c[k + 2], name .. '(' .. c[1] .. ', ' .. c[2] .. ')')
        end
    end
end)

t.case('included_angle gives the angle and the turn sign', function()
    local cases = {
        {10, 350, 20, -1}, {350, 10, 20, 1}, {0, 180, 180, 1}, {90, 0, 90, -1},
        {-30, 30, 60, 1}, {720, 0, 0, -1}, {10.5, 0, 10.5, -1},
    }
    for _, c in ipairs(cases) do
        local angle, turn = m.included_angle(c[1], c[2])
        t.eq({angle, turn}, {c[3], c[4]}, 'included_angle(' .. c[1] .. ', ' .. c[2] .. ')')
    end
end)

t.case('lerp, clamp and float_modf', function()
    t.eq(m.lerp(0, 10, 1.5), 10)
    t.eq(m.lerp(0, 10, -1), 0)
    t.eq(m.lerp(0, 10, 0.25), 2.5)
    t.eq(m.lerp(4, 2, 0.5), 3.0)
    t.eq(m.clamp(5, 10, 0), 5)
    t.eq(m.clamp(-1, 10, 0), 0)
    t.eq(m.clamp(11, 0, 10), 10)
    t.eq(m.float_modf(-2.5), -0.5)
    t.eq(math.type(m.float_modf(3)), 'float')
    t.eq(tostring(m.float_modf(-3)), '0.0')
end)

t.case('random_float stays inside its bounds', function()
    for _ = 1, 100 do
        local r = m.random_float(2, 3)
        t.truthy(r >= 2 and r < 3, tostring(r))
    end
end)

t.case('a point has three coordinates, a missing one reads 0.0', function()
    local p = point(1, 2)
    t.eq(p.type, 'point')
    t.eq(p:get_height(), 0.0)
    t.eq(tostring(p), '{point|(1.000000, 2.000000, 0.000000)}')
    t.eq({p()}, {1, 2})
    t.eq({p:get_xy()}, {1, 2})
    t.eq(p:get_point(), p)
    local c = p:copy()
    t.truthy(c ~= p and tostring(c) == tostring(p), 'copy')
end)

t.case('point operators', function()
    local p, q = point(1, 2, 3), point(4, 6, 9)
    t.eq(tostring(p + q), '{point|(5.000000, 8.000000, 12.000000)}')
    t.eq(tostring(p:add({1, 1, 1})), '{point|(2.000000, 3.000000, 4.000000)}')
    t.eq(tostring(-p), '{point|(-1.000000, -2.000000, -3.000000)}')
    t.eq(p * q, 5.0)
    t.eq(p:distance(q), 5.0)
    t.truthy(near(point(0, 0) / point(1, 1), 45), 'angle')
    t.truthy(near(point(0, 0):angle(point(-1, 0)), 180), 'angle back')
    local moved = p - {90, 2}
    t.eq(getmetatable(moved), getmetatable(p))
    t.truthy(near(moved[1], 1) and near(moved[2], 4), tostring(moved))
    t.eq(moved:get_height(), 0.0)
    t.eq(tostring(p:polar_to({0, 1})), '{point|(2.000000, 2.000000, 0.000000)}')
end)

t.case('to_coordinate moves and turns the frame', function()
    local cases = {
        {point(1, 0, 0), point(0, 0, 0), 90, {0, -1, 0}},
        {point(3, 4, 5), point(1, 1, 1), 0, {2, 3, 4}},
        {point(0, 1, 0), point(0, 0, 0), 90, {1, 0, 0}},
        {point(2, 2, 0), point(1, 1, 0), 180, {-1, -1, 0}},
    }
    for i, c in ipairs(cases) do
        local r = c[1]:to_coordinate(c[2], c[3])
        for k = 1, 3 do t.truthy(near(r[k], c[4][k]), 'case ' .. i .. ': ' .. tostring(r)) end
    end
end)

t.case('a position has two coordinates and shows whole numbers bare', function()
    local p = position(10, 20)
    t.eq(p.type, 'position')
    t.eq(tostring(p), '{position|(10, 20)}')
    t.eq(tostring(position()), '{position|(0, 0)}')
    t.eq(tostring(position(1.5, 2)), '{position|(1.5, 2)}')
    t.eq({p:get_xy()}, {10, 20})
end)

t.case('points and positions convert through the host world', function()
    -- The headless world is seen from above, centred on (0, 0), one pixel a unit.
    local screen = point(10, 20, 5):get_position()
    t.eq(screen.type, 'position')
    t.eq(tostring(screen), '{position|(970, 515)}')
    local world = position(970, 540):get_point()
    t.eq(tostring(world), '{point|(10.000000, 0.000000, 0.000000)}')
    t.eq(point(1, 1):is_block(), false)
end)

t.done()
