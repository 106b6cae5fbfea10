-- An example component module in the declarative system's own form.
local com = require 'base.gui.component'
local ui = base.ui

return com 'my_com' {
    ui.panel {
        name = 'light',
        layout = {width = 1000, height = 100},
        color = 'rgba(255,255,0,1)',
        bind = {layout = {height = 'height_bind'}},
        ui.panel {name = 'a', color = 'rgba(255,0,0,1)', layout = {width = 100, height = 1000}},
        ui.panel {name = 'b', color = 'rgba(0,255,0,1)', layout = {width = 100, height = 100}},
    },
    state = {
        main_state = com.key_frame_state {'@b.layout.width', '@b.layout.height', 'light_height'} {
            hah = {},
            [1] = {com.anim_trans {time = 10000, 300, 200, 555}},
            [2] = {},
        },
        a_state = {
            asdf = function() end,
            [1] = {function() end},
        },
    },
    prop = {
        v0 = 123,
        v1 = 321,
        light_height = com.alias '@light.layout.height',
    },
    event = {
        'custom_event_0',
        my_custom_event_1 = function() end,
        on_prop_change_v0 = function() end,
    },
    method = {
        init = function(self)
            self.bind.height_bind = 400
            self.light_height = 300
            self.v0 = 321
            self:set_state('main_state', 1)
        end,
    },
}
