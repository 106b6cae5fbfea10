-- The older set's line chart, read through the headless host's drawing
-- list and controls.
local t = require 'testing'
local testhost = require 'testhost'
local ui = base.ui
local p_ui = base.p_ui
require 'Res/script/common/base/p_ui/line_chart'

local charts = 0
-- A next-frame step runs two frames after it was queued; the rows it writes
-- follow one step later still.
local function settle() for _ = 1, 4 do t.eq(testhost.frame(), {}) end end
local function host(control) return testhost.control(control.id) end

-- The canvas's drawing list, polygons written without the writer's layout.
local function drawing(id)
    local lines = {}
    for i, line in ipairs(testhost.control(id).drawing) do lines[i] = (line:gsub('\\[nt]', '')) end
    return lines
end

local function find(control, name)
    if control.name == name then return control end
    for _, child in ipairs(control.child or {}) do
        local found = find(child, name)
        if found then return found end
    end
end

-- The texts of the labels inside the repeated rows of the named panel.
local function row_texts(chart, name)
    local texts = {}
    for i, row in ipairs(find(chart, name).child) do
        local control = row.child and row.child[1] or row
        texts[i] = host(control).properties.text
    end
    return texts
end

-- A chart on a canvas of 600 x 400: origin (50, 360), axes 490 and 330 long.
local function make_chart(settings)
    charts = charts + 1
    local root, api = ui.create(ui.panel({layout = {width = 600, height = 400}, p_ui.line_chart(settings)}))
    return root, api, root.child[1], '__chart_canvas_id_' .. charts .. '__'
end

local axes = {
    'set_line_color ["#111111"]', 'set_line_width [3]',
    'draw_line [50,360,50,30]',
    'set_line_width [0]', 'draw_polygon ["[[50,20],[60,30],[40,30]]"]', 'set_line_width [3]',
    'draw_line [49,360,540,360]',
    'set_line_width [0]', 'draw_polygon ["[[550,360],[540,370],[540,350]]"]', 'set_line_width [3]',
}

local function concat(...)
    local out = {}
    for _, list in ipairs({...}) do
        for _, v in ipairs(list) do out[#out + 1] = v end
    end
    return out
end

-- The picture without a shown series: the series' line width, then the axes.
local bare = concat({'set_line_width [2]'}, axes)

t.case('a chart draws its lines, axes, ticks and labels once the canvas exists', function()
    local names = {'day', 'a', 'b'}
    local rows = {{'d1', 0, 5}, {'d2', 20, 10}, {'d3', 10, 15}}
    local root, _, chart, canvas = make_chart({columns_name = names, columns_color = {'', '#ff0000', '#00ff00'},
        datas = rows, show_index = {2}, caption = 'Sales'})
    t.eq(testhost.control(canvas), nil, 'nothing before the host creates the canvas')
    settle()
    t.eq(host(find(chart, 'chart_canvas')).properties.color, '#aaaaaa')
    -- x unit (490 - 10) / 2 = 240; y 0 to 20 by 5, unit (330 - 10) / 20 = 16
    t.eq(drawing(canvas), concat(
        {'set_line_width [2]', 'set_line_color ["#ff0000"]', 'draw_line [50,360,290,40]', 'draw_line [290,40,530,200]'},
        axes,
        {'set_line_color ["#111111"]', 'set_line_width [2]',
         'draw_line [50,360,50,352]', 'draw_line [290,360,290,352]', 'draw_line [530,360,530,352]',
         'set_line_color ["#111111"]', 'set_line_width [2]',
         'draw_line [50,360,58,360]', 'draw_line [50,280,58,280]', 'draw_line [50,200,58,200]',
         'draw_line [50,120,58,120]', 'draw_line [50,40,58,40]'}))
    t.eq(row_texts(chart, 'chart_y_info'), {'0', '5', '10', '15', '20'})
    local y_label = find(chart, 'chart_y_info').child[5].child[1]
    t.eq(host(y_label).properties.layout.relative, {0, -320})
    local x_rows = find(chart, 'chart_x_info').child[2].child
    t.eq(#x_rows, 3)
    t.eq(host(x_rows[2].child[1]).properties.text, 'd2')
    t.eq(host(x_rows[3].child[1]).properties.layout.relative, {480, 0})
    t.eq(host(x_rows[3].child[1]).properties.layout.width, 490 / 2 - 10)
    t.eq(host(find(chart, 'x_axis_name')).properties.text, 'day')
    local legend = {}
    for i, item in ipairs(find(chart, 'chart_info_list').child) do
        local swatch = host(item.child[1]).properties
        legend[i] = {host(item.child[2]).properties.text, swatch.color, swatch.opacity}
    end
    t.eq(legend, {{'a', '#ff0000', 1}, {'b', '#00ff00', 0}})
    t.eq(host(find(chart, 'chart_caption')).properties.text, 'Sales')
    root:remove()
end)

t.case('labels: the x stride, the y ticks and their texts', function()
    local cases = {
        -- rows, values, max counts, x labels, y labels
        {17, {0, 20}, {}, {'r1', 'r4', 'r7', 'r10', 'r13', 'r16'}, {'0', '5', '10', '15', '20'}},
        {7, {10, 11}, {}, {'r1', 'r3', 'r5', 'r7'}, {'10', '10.2', '10.4', '10.6', '10.8', '11'}},
        {6, {1.5, 2.5}, {y_info_max_count = 10}, {'r1', 'r2', 'r3', 'r4', 'r5', 'r6'},
         {'1.4', '1.6', '1.8', '2', '2.2', '2.4', '2.6'}},
    }
    for _, case in ipairs(cases) do
        local rows = {}
        for i = 1, case[1] do rows[i] = {'r' .. i, case[2][1 + (i - 1) % 2]} end
        local settings = {columns_name = {'x', 's'}, datas = rows, show_index = {2}}
        for k, v in pairs(case[3]) do settings[k] = v end
        local root, _, chart = make_chart(settings)
        settle()
        local x_texts = {}
        for i, row in ipairs(find(chart, 'chart_x_info').child[2].child) do
            x_texts[i] = host(row.child[1]).properties.text
        end
        t.eq(x_texts, case[4], case[1] .. ' rows')
        t.eq(row_texts(chart, 'chart_y_info'), case[5], case[1] .. ' rows')
        root:remove()
    end
end)

t.case('the legend switches series off and on, editing the caller list', function()
    local shown = {2, 3}
    local root, _, chart, canvas = make_chart({columns_name = {'x', 'a', 'b'}, columns_color = {'', '#a', '#b'},
        datas = {{'p', 1, 2}, {'q', 3, 4}}, show_index = shown})
    settle()
    local function colours()
        local seen = {}
        for _, line in ipairs(drawing(canvas)) do
            local c = line:match('^set_line_color %["(#%w)"%]$')
            if c then seen[#seen + 1] = c end
        end
        return seen
    end
    t.eq(colours(), {'#a', '#b'})
    local items = find(chart, 'chart_info_list').child
    testhost.callback('ui_events', 'on_click', items[1].id, 0, 1, 1)
    t.eq(shown, {3})
    t.eq(colours(), {'#b'}, 'hidden at once')
    settle()
    t.eq(host(items[1].child[1]).properties.opacity, 0)
    testhost.callback('ui_events', 'on_click', items[1].id, 0, 1, 1)
    t.eq(shown, {3, 2})
    t.eq(colours(), {'#b', '#a'}, 'shown again, drawn over the others')
    settle()
    t.eq(host(items[1].child[1]).properties.opacity, 1)
    root:remove()
end)

t.case('font settings: the shared ones first, a specific one beats them', function()
    local root, _, chart = make_chart({font_size = 12, caption_font_size = 30,
        font_color = '#000000', caption_font_color = '#ff0000', columns_name = {'x', 'a'}, show_index = {}})
    settle()
    local function font(name)
        local f = host(find(chart, name)).properties.font
        return {f.color, f.size}
    end
    t.eq(font('chart_caption'), {'#ff0000', 30})
    t.eq(font('x_axis_name'), {'#000000', 12})
    t.eq(font('chart_info_list_item_text'), {'#000000', 12})
    t.eq(host(find(chart, 'x_axis_name')).properties.font.bold, true)
    t.eq(host(find(chart, 'chart_caption')).properties.text, 'lines chart')
    root:remove()
end)

t.case('binds: data written before show_index draws nothing until then; add_data appends', function()
    local rows = {{'a', 1}}
    local root, api, chart, canvas = make_chart({bind = {columns_name = 'names', datas = 'rows',
        show_index = 'shown', caption = 'cap', add_data = 'more'}, datas = rows, caption = 'first'})
    settle()
    local before = drawing(canvas)
    t.eq({table.unpack(before, 1, #bare)}, bare, 'no series shown: no lines')
    t.eq(#find(chart, 'chart_y_info').child, 0)
    t.eq(host(find(chart, 'chart_caption')).properties.text, 'first')
    api.names = {'when', 'v'}
    t.eq(drawing(canvas), before, 'storing the names alone draws nothing')
    api.more = {{'b', 5}, {'c', 3}}
    t.eq(rows, {{'a', 1}, {'b', 5}, {'c', 3}}, 'appended to the caller list, in order')
    local shown = {2}
    api.shown = shown
    -- 1 to 5 by 1, unit (330 - 10) / 4 = 80; x unit 240
    t.eq({table.unpack(drawing(canvas), 1, 4)},
        {'set_line_width [2]', 'set_line_color [null]', 'draw_line [50,360,290,40]', 'draw_line [290,40,530,200]'})
    settle()
    t.eq(host(find(chart, 'x_axis_name')).properties.text, 'when')
    t.eq(row_texts(chart, 'chart_y_info'), {'1', '2', '3', '4', '5'})
    api.cap = 'second'
    testhost.frame()
    t.eq(host(find(chart, 'chart_caption')).properties.text, 'second')
    testhost.callback('ui_events', 'on_click', find(chart, 'chart_info_list').child[1].id, 0, 1, 1)
    t.eq(shown, {})
    t.eq(drawing(canvas), bare)
    -- a resolution change draws again, a step later; a removed chart draws no more
    shown[1] = 2
    base.game:event_notify('画面-分辨率变化', 800, 600)
    t.eq(drawing(canvas), bare)
    settle()
    t.eq(drawing(canvas)[3], 'draw_line [50,360,290,40]')
    root:remove()
    base.game:event_notify('画面-分辨率变化', 800, 600)
    api.shown = {2}
    settle()
end)

t.case('a chart without names or rows has an empty legend and the x axis name x', function()
    local root, _, chart, canvas = make_chart({})
    settle()
    t.eq(drawing(canvas), bare, 'only the axes')
    t.eq(#find(chart, 'chart_info_list').child, 0)
    t.eq(#find(chart, 'chart_x_info').child[2].child, 0)
    t.eq(host(find(chart, 'x_axis_name')).properties.text, 'x')
    root:remove()
    local one, _, one_chart = make_chart({columns_name = {'only'}})
    settle()
    t.eq(#find(one_chart, 'chart_info_list').child, 0)
    one:remove()
end)

t.case('a count setting must be a whole number of 1 to 100', function()
    for _, name in ipairs({'y_info_max_count', 'x_info_max_count'}) do
        for _, bad in ipairs({0 / 0, math.huge, -math.huge, 1e300, 0, 101}) do
            t.raises(function() make_chart({[name] = bad}) end, 'line chart: ' .. name .. ' must be a number from 1 to 100')
        end
        local root = make_chart({[name] = 100})
        settle()
        root:remove()
    end
end)

t.case('large values and a list that claims 2^62 rows draw with bounded rows', function()
    local claimed = {}
    for k = 62, 0, -1 do claimed[1 << k] = {'r', 1} end
    t.eq(#claimed, 1 << 62)
    for _, rows in ipairs({{{'a', 0}, {'b', 1e46}}, {{'a', -1e300}, {'b', 1e300}}, {{'a', 5}, {'b', 1e308}}, claimed}) do
        local root, _, chart = make_chart({columns_name = {'x', 's'}, datas = rows, show_index = {2}})
        settle()
        local ticks = row_texts(chart, 'chart_y_info')
        t.truthy(#ticks >= 2 and #ticks <= 6, #ticks .. ' y ticks')
        for _, text in ipairs(ticks) do t.truthy(tonumber(text) and not text:find('n'), 'tick ' .. text) end
        t.truthy(#find(chart, 'chart_x_info').child[2].child <= 6, 'x labels')
        root:remove()
    end
    -- appending such a list is refused, and the rows stay as they were
    local rows = {{'a', 1}}
    local root, api = make_chart({bind = {add_data = 'more'}, columns_name = {'x', 's'}, datas = rows, show_index = {2}})
    settle()
    t.raises(function() api.more = claimed end, 'line chart: add_data would hold more than 10000 rows')
    t.eq(#rows, 1)
    root:remove()
end)

t.done()
