-- Text set at the top left of its label.
local ui = base.ui

ui.create(ui.label({
    text = '123123111111111111111111', layout = {width = 500, height = 500},
    font = {size = 24, align = 'left', vertical_align = 'top'},
}), 'l')
