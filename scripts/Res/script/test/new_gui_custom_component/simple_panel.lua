-- Alias props, a key-frame state with animated transitions, and a part
-- replaced whenever an animated width falls low: the scene keeps cycling.
local com = require 'Res/script/common/base/gui/component'
local ui = base.ui

local v0_changes = 0
local replacing = false

local simple_panel = com 'simple_panel' {
    ui.panel {
        color = 'rgba(177,177,177,1)',
        layout = {width = 1000, height = 1000},
        image = com.bind.aaaaa,
        ui.panel {
            image = 'image/取消按钮.png',
            layout = {relative = {600, 0}},
            ui.panel {image = com.bind.aaaaa},
        },
        ui.label {font = {color = '#000000'}, layout = {position = {100, 130}}, text = com.bind.text},
        ui.label {font = {color = '#000000'}, layout = {position = {100, 100}}, text = com.bind.text},
        ui.panel {name = 'a', color = 'rgba(255,0,0,1)', layout = {grow_width = 0.5, grow_height = 0.5}},
        ui.panel {
            name = 'b',
            color = 'rgba(0,255,0,1)',
            layout = {width = 100, height = 100, direction = 'col'},
            array = 1,
            bind = {array = 'bind_to_array'},
            ui.panel {color = 'rgba(0,0,255,1)', layout = {width = 100, height = 100}},
        },
    },
    prop = {
        b_height = com.alias '@b.layout.height',
        v0 = 1,
        a_width = com.alias '@a.layout.grow_width',
    },
    state = {
        main_state = com.key_frame_state {'b_height', '@a.layout.grow_width'} {
            [1] = {555, 1.0},
            active = {com.anim_trans {time = 4000, 1000, 0.1}},
        },
    },
    event = {
        'on_click',
        on_prop_change_v0 = function()
            v0_changes = v0_changes + 1
        end,
        on_prop_change_a_width = function(self)
            self.text = '!!!!!!!!!!!!!!' .. tostring(self.a_width)
            if self.a_width < 0.3 and not replacing then
                replacing = true
                self.aaaaa = 'image/弹窗背景.png'
                self:select('@a'):set(ui.panel {
                    name = 'a',
                    color = 'rgba(255,0,255,1)',
                    layout = {grow_width = 0.2, grow_height = 0.2},
                })
                self:set_state('main_state', 1)
                self:set_state('main_state', 'active')
                replacing = false
            end
        end,
    },
    method = {
        init = function(self)
            self.v0 = 100
            self.bind.bind_to_array = 3
        end,
    },
}

com {ui.panel {}}

local sp = simple_panel:new()
check(v0_changes == 1, 'on_prop_change_v0 只调用一次')
check(sp.v0 == 100, '直接访问实例的 v0 为 100')
check(sp.b_height == 100, '通过别名属性得到对应值')
check(sp:get_state('main_state') == nil, '状态默认为 nil，表示状态未启用')

sp:set_state('main_state', 1)
check(sp:get_state('main_state') == 1, '改变状态')
check(sp.b_height == 555 and sp:select('@a.layout.grow_width'):get() == 1.0, '改变状态后对应属性变化')

sp:set_state('main_state', 'active')
check(sp:get_state('main_state') == 'active', '改变状态(插值)')
