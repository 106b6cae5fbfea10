-- A large font size (the custom font family with the launch option
-- custom_font).
local ui = base.ui

ui.create(ui.label({
    text = '测试字体大小沙发上测试', font = {size = 80},
    layout = {width = 500, height = 500},
}), 'l')
