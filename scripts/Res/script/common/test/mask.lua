-- Two pictures side by side, each seen through a mask picture.
local ui = base.ui

ui.create(ui.panel({
    image = 'image/登录界面/更换区服.png', mask_image = 'image/mask.png',
    layout = {width = 500, height = 500, relative = {-300, 0}},
}), 'p')
ui.create(ui.panel({
    image = 'image/登录界面/背景.png', mask_image = 'image/登录界面/通用底.png',
    layout = {width = 500, height = 500, relative = {300, 0}},
}), 'pp')
