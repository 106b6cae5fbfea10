-- A grid registered on the datagrid's table, with a left-aligned red font
-- of its own.
include 'Res/script/common/base/p_ui/datagrid'
local ui = base.ui
local p_ui = base.p_ui

p_ui.register('my_grid', {
    data = function()
        return {
            _font = {align = 'left', color = '#FF0000'}, _cur_row = {}, _cur_cell = {},
            _bg = '#222222', _title_bg = '#333333', _col_title_bg = '#444444', _row_color = '#666666',
            _cur_row_color = '#444444', _scroll_color = 'rgba(50, 50, 50, 1)', _row_height = 50,
            _row_count = 0, _col_count = 0, _content = {},
        }
    end,
}, p_ui.class.datagrid)

local _, bind = ui.create(ui.panel({
    layout = {grow_width = 0.5, grow_height = 0.5},
    p_ui.my_grid({
        title = '表格标题', row_height = 30,
        bind = {content = 'content', on_row_selected = 'on_row_selected', on_cell_selected = 'on_cell_selected'},
    }),
}), 'my_grid')

base.wait(1000, function()
    bind.content = {{'列1', '列2', '列3', '列4', '列5'}, {1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12, 13, 14, 15},
                    {16, 17, 18, 19, 20}}
end)
