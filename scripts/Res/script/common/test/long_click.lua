-- Long clicks, clicks and drags on a panel and the label inside it, with a
-- long-click time-out of 500 ms.
local ui = base.ui

local _, bind = ui.create(ui.panel({
    name = '外', static = false, layout = {grow_width = 0.5, grow_height = 0.5},
    bind = {event = {on_long_click = 'on_panel_long_click', on_click = 'on_click'}},
    ui.label({
        name = '内', static = false, enable_drag = true, layout = {grow_width = 0.5, grow_height = 0.5},
        bind = {event = {on_drag = 'on_drag', on_long_click = 'on_label_long_click',
                         on_long_click_release = 'on_label_long_click_release'}},
    }),
}), 'panel')
ui.event.set_long_click_timeout(500)

bind.on_panel_long_click = function() print('panel long clicked') end
bind.on_click = function() print('panel on click') end
bind.on_drag = function() print('label on drag') end
bind.on_label_long_click = function() print('label long clicked') end
bind.on_label_long_click_release = function() print('label long click release') end
