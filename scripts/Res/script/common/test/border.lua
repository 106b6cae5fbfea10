-- A nine-slice picture: its edges stretch apart from its middle.
local ui = base.ui

ui.create(ui.panel({
    image = 'border.png', border = {27, 27, 27, 27},
    layout = {width = 800, height = 500},
}), 'panel')
