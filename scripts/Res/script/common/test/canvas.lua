-- Canvas drawing: lines, circles, polygons and a picture, then a picture
-- turning about a point every frame. It takes the state over: the
-- framework table is replaced by one that holds only the JSON pair.
local host = require 'host'
base = {json = base.json}
local encode = base.json.encode

local RED, GREEN, BLUE, YELLOW = 'rgb(255, 0, 0)', 'rgb(0, 255, 0)', 'rgb(0, 0, 255)', 'rgb(255, 255, 0)'
local PORTRAIT = 'image/hero/portrait/1.png'

host.add_control('', encode({
    id = 'test', type = 'canvas', color = 'rgb(0, 0, 0)', image = 'image/loading/loading_pic/1.png',
    layout = {position = {0, 0}, width = 1024, height = 800},
}))

local function draw(operation, ...) host.canvas('test', operation, ...) end
local function points(list)
    local out = {}
    for i = 1, #list, 2 do out[#out + 1] = {x = list[i], y = list[i + 1]} end
    return encode(out)
end

-- Four red lines along the axes and four blue ones to the corners.
draw('set_line_color', RED)
draw('set_line_width', 5)
for _, d in ipairs({{100, 0}, {-100, 0}, {0, 100}, {0, -100}}) do
    draw('draw_line', 100, 100, 100 + d[1], 100 + d[2])
end
draw('set_line_color', BLUE)
draw('set_line_width', 1)
for _, corner in ipairs({{0, 0}, {200, 0}, {200, 200}, {0, 200}}) do
    draw('draw_line', 100, 100, corner[1], corner[2])
end
draw('set_fill_color', GREEN)
draw('fill_circle', 600, 200, 133)
draw('set_line_color', RED)
for i, radius in ipairs({120, 100, 80, 60}) do
    draw('set_line_width', i)
    draw('draw_circle', 600, 300, radius)
end
local triangle = points({400, 0, 300, 50, 400, 200})
for _, stroke in ipairs({{YELLOW, 50}, {BLUE, 25}, {GREEN, 10}, {RED, 1}}) do
    draw('set_line_color', stroke[1])
    draw('set_line_width', stroke[2])
    draw('draw_polygon', triangle)
end
draw('set_fill_color', YELLOW)
draw('fill_polygon', points({600, 200, 600, 300, 700, 200}))
draw('set_line_width', 5)
draw('set_line_color', BLUE)
draw('draw_polygon', points({50, 400, 150, 400, 150, 500, 50, 500}))
draw('draw_polygon', points({200, 400, 300, 500, 200, 500}))
draw('set_line_color', RED)
draw('draw_polygon', points({350, 400, 450, 500, 350, 500}))
draw('set_line_color', GREEN)
draw('draw_polygon', points({550, 400, 600, 430, 600, 490, 550, 520, 500, 490, 500, 430}))
draw('set_line_color', BLUE)
draw('draw_polygon', points({650, 400, 680, 450, 710, 400, 740, 450, 770, 400, 800, 450, 830, 400, 860, 450}))
local fourteen = {}
for i = 0, 13 do
    local angle = i * 2 * math.pi / 14
    fourteen[#fourteen + 1] = math.floor(900 + 80 * math.cos(angle))
    fourteen[#fourteen + 1] = math.floor(600 + 80 * math.sin(angle))
end
draw('draw_polygon', points(fourteen))
draw('rotate', 20, 200, 200)
draw('draw_image', PORTRAIT, 180, 180, 40, 40)
draw('rotate', -20, 200, 200)

game_events = {
    handle = 'test',
    rotate = 0,
    on_update = function()
        local self = game_events
        draw('clear')
        self.rotate = (self.rotate + 1) % 360
        draw('rotate', self.rotate, 200, 200)
        draw('draw_image', PORTRAIT, 180, 180, 40, 40)
        draw('rotate', -self.rotate, 200, 200)
    end,
}
