-- Two selects; at 2000 ms the first takes new options and a selection.
include 'Res/script/common/base/p_ui/select'
local ui = base.ui
local p_ui = base.p_ui

local _, bind = ui.create(ui.panel({
    layout = {width = 500, height = 80, direction = 'row'},
    array = 0, bind = {array = 'array'},
    p_ui.select({
        selected = 'option1', layout = {margin = 5}, options = {'option1', 'option2', 'option3'},
        bind = {selected = 'selected', options = 'options', on_selected_changed = 'on_selected_changed'},
    }),
}), 'panel')

bind.array = 2
base.wait(2000, function()
    bind.options[1] = {'北京', '上海', '天津', '重庆'}
    bind.selected[1] = '重庆'
    for i = 1, 2 do
        bind.on_selected_changed[i] = function(old, new) print(old, new) end
    end
end)
