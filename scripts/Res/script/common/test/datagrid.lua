-- A data table, then a hundred rows appended within one frame, each write
-- a fresh copy of the whole table.
include 'Res/script/common/base/p_ui/datagrid'
local ui = base.ui
local p_ui = base.p_ui

local function data_table()
    return {{'列1', '列2', '列3', '列4', '列5'}, {1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12, 13, 14, 15},
            {16, 17, 18, 19, 20}}
end
local function copy(rows)
    local out = {}
    for i, row in ipairs(rows) do out[i] = {table.unpack(row)} end
    return out
end

local _, bind = ui.create(ui.panel({
    layout = {grow_width = 0.5, grow_height = 0.5},
    p_ui.datagrid({
        title = '表格标题', row_height = 30,
        bind = {content = 'content', on_row_selected = 'on_row_selected', on_cell_selected = 'on_cell_selected'},
    }),
}), 'my_grid')

bind.on_row_selected = function(i, row) print(i, base.json.encode(row)) end
bind.on_cell_selected = function(i, j, cell) print(i, j, base.json.encode(cell)) end

local rows = data_table()
base.wait(1000, function() bind.content = copy(rows) end)
base.wait(2000, function()
    for i = 1, 100 do
        rows[#rows + 1] = {i + 1, i + 2, i + 3, i + 4, i + 5}
        bind.content = copy(rows)
    end
end)
