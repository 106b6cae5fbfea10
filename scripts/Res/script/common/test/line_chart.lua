-- A line chart, redrawn with a second data set at 3000 ms and then growing
-- by one row on each of twenty waits.
include 'Res/script/common/base/p_ui/line_chart'
local ui = base.ui
local p_ui = base.p_ui
local host = require 'host'

local first_rows = {{11, 18, 5, 20}, {5, 3, 20, 5}, {7, 8, 9, 10}, {12, 13, 14, 15}}
local order = {3, 0, 7, 12, 1, 9, 4, 15, 2, 11, 6, 14, 8, 13, 5, 10, 16}
local first = {}
for i, second in ipairs(order) do
    local values = second == 16 and {-10, 18, 5, 20} or first_rows[(i - 1) % 4 + 1]
    first[i] = {string.format('20:00:%02d', second), table.unpack(values)}
end

local second_rows = {{5, 3, 20, 5}, {7, 8, 9, 10}, {12, 13, 14, 15}, {11, 18, 5, 20}}
local second = {}
for i = 1, 17 do
    local values = i == 17 and {-2, 18, 5, 20} or second_rows[(i - 1) % 4 + 1]
    second[i] = {string.format('2019-12-1 20:00:%02d', i - 1), table.unpack(values)}
end

local _, bind = ui.create(ui.panel({
    layout = {grow_width = 0.8, grow_height = 0.8},
    p_ui.line_chart({
        columns_name = {'time', '1', '2', '3', '4'},
        columns_color = {'', '#ff00ff', '#f0ff0f', '#f0f0ff', '#fff0ff'},
        datas = first, show_index = {2, 4},
        bind = {columns_name = 'columns_name', columns_color = 'columns_color', datas = 'datas',
                show_index = 'show_index', add_data = 'add_data'},
    }),
}), 'test_chart')
host.set_resolution(800, 600)

base.wait(3000, function()
    bind.columns_name = {'time', 'line1', 'line2', 'line3', 'line4'}
    bind.columns_color = {'', '#ff0000', '#00ff00', '#0000ff', '#ff00ff'}
    bind.datas = second
    bind.show_index = {2, 4}
    for i = 1, 951, 50 do
        base.wait(i, function()
            bind.add_data = {{'test' .. i, math.random() * i, math.random() * i, math.random() * i, math.random() * i}}
        end)
    end
end)
