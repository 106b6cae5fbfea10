-- A picture filling its parent, without a ratio of its own.
local ui = base.ui

ui.create(ui.panel({image = 'image/game_logo.png', layout = {grow_width = 1, grow_height = 1}}), 'panel')
