-- The older set's button: a click logs at alert level.
include 'Res/script/common/base/p_ui/button'
local ui = base.ui

ui.create(base.p_ui.button({
    text = '这是一个按钮',
    on_click = function() log.alert('我被点击了!') end,
}), 'btn')
