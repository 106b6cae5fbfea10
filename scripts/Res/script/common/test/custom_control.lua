-- An older grid with a label embedded in every cell: its size, then its row
-- heights and cell texts written per index, then the labels' own texts and
-- click handlers.
include 'Res/script/common/base/p_ui/grid'
local ui = base.ui
local p_ui = base.p_ui

local function on_row_selected(row) print(string.format('第%d行被选中', row)) end

local _, bind = ui.create(ui.panel({
    layout = {width = 1000, height = 500, direction = 'row'},
    bind = {color = 'color'},
    p_ui.grid({
        name = 'grid',
        has_toolbar = true,
        row = 2,
        col = 2,
        on_row_selected = on_row_selected,
        bind = {row = 'row', col = 'col', row_height = 'row_height', text = 'text', on_row_selected = 'on_row_selected'},
        ui.label({
            static = false,
            z_index = 100,
            layout = {grow_width = 0.5, grow_height = 0.5},
            bind = {text = 'btn_text', event = {on_click = 'on_custom_btn_click'}},
        }),
    }),
}), 'panel')

bind.on_row_selected = on_row_selected
bind.color = '#FFFF00'

base.wait(1000, function()
    bind.col = 5
    bind.row = 20
end)

base.wait(2000, function()
    for j = 1, 20 do
        bind.row_height[j] = 0.1 + 0.05 * j
        for k = 1, 5 do bind.text[j][k] = string.format('%d:%d', j, k) end
    end
end)

base.wait(3000, function()
    print(bind.row, bind.col)
    for j = 1, 20 do
        for k = 1, 5 do
            bind.btn_text[j][k] = string.format('自定义%d-%d', j, k)
            bind.on_custom_btn_click[j][k] = function() log.alert(j, k) end
        end
    end
end)
