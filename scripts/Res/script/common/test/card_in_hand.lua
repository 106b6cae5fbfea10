-- A hand of cards that shrinks, grows, takes three cards of another
-- template, and gives cards up, one step a second.
include 'Res/script/common/base/p_ui/card_in_hand'
local ui = base.ui
local p_ui = base.p_ui
local host = require 'host'

local _, bind = ui.create(ui.panel({
    layout = {col_self = 'end', row_self = 'center', grow_width = 0.5, grow_height = 0.5, translate = {0, 0.26}},
    p_ui.card_in_hand({
        radius = 2, max_interval = 10, array = 6,
        bind = {array = 'array', add_card = 'add', remove_card = 'remove',
                on_mouse_enter_card = 'on_mouse_enter_card', on_mouse_leave_card = 'on_mouse_leave_card',
                on_mouse_hover_card = 'on_mouse_hover_card'},
        ui.panel({static = true, layout = {grow_width = 1, grow_height = 1}, bind = {color = 'color'}}),
    }),
}), '_card_in_hand')
host.set_resolution(800, 400)

bind.on_mouse_enter_card = function(i, _, card)
    print('enter card', i)
    card.color = '#ffffff'
end
bind.on_mouse_leave_card = function(i, _, card)
    print('leave card', i)
    card.color = '#' .. string.rep(tostring(i % 10), 6)
end
bind.on_mouse_hover_card = function(i) print('hover card', i) end

base.wait(1000, function()
    bind.array = 4
    base.wait(1000, function()
        bind.array = 5
        base.wait(1000, function()
            bind.add = {index = 2, count = 3, ui = ui.panel({color = '#ffffff', layout = {grow_width = 1, grow_height = 1},
                                                             bind = {color = 'color'}})}
            base.wait(1000, function()
                bind.remove = 1
                base.wait(1000, function() bind.remove = {1, 2, 3, 4} end)
            end)
        end)
    end)
end)
