-- A draggable panel; a click that does not move it logs "on_click".
local ui = base.ui

local _, bind = ui.create(ui.panel({
    enable_drag = true, layout = {width = 500, height = 500},
    bind = {event = {on_drag = 'on_drag', on_drop = 'on_drop', on_click = 'on_click'}},
}), 'test')

bind.on_drag = function() end
bind.on_drop = function() end
bind.on_click = function() log.alert('on_click') end
