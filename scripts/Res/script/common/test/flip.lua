-- A picture flipped across, then back and flipped up and down.
local ui = base.ui

local _, bind = ui.create(ui.panel({
    image = 'image/ui首页.jpg', flip_x = true, flip_y = false,
    layout = {width = 500, height = 500},
    bind = {flip_x = 'flip_x', flip_y = 'flip_y'},
}))

base.wait(3000, function()
    log.alert('1')
    bind.flip_x = false
end)
base.wait(6000, function()
    log.alert('2')
    bind.flip_y = true
end)
