-- Ten checkboxes; a click toggles one and its handler prints the state.
include 'Res/script/common/base/p_ui/checkbox'
local ui = base.ui
local p_ui = base.p_ui

local _, bind = ui.create(ui.panel({
    layout = {grow_width = 1, grow_height = 1, direction = 'row'},
    array = 0, bind = {array = 'array'},
    p_ui.checkbox({
        text = '默认文本', layout = {grow_height = 0, height = 20},
        bind = {text = 'text', checked = 'checked', on_checked = 'on_checked'},
    }),
}), 'panel')

bind.array = 10
for i = 1, 10 do
    bind.checked[i] = i % 2 == 0
    bind.text[i] = 'checkbox' .. i
    bind.on_checked[i] = function(checked)
        print(string.format('第%d个checkbox状态改变:%s', i, tostring(checked)))
    end
end
