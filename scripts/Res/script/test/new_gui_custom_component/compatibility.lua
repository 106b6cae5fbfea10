-- The older bind by name inside declarative components: rows of labels
-- filled from a list, recoloured on hover, calling a prop on click.
local com = require 'Res/script/common/base/gui/component'
local cu = require 'Res/script/common/base/gui/control_util'
local ui = base.ui

local row_list = com {
    ui.panel {
        name = 'main',
        layout = {grow_width = 1, grow_height = 1, direction = 'row'},
        array = 0,
        bind = {
            event = {on_mouse_enter = 'on_mouse_enter', on_mouse_leave = 'on_mouse_leave'},
            array = 'array',
            color = 'color',
        },
        ui.label {
            name = 'label',
            layout = {width = 60, height = 30, row_self = 'start'},
            bind = {
                event = {
                    on_mouse_enter = 'label_on_mouse_enter',
                    on_mouse_leave = 'label_on_mouse_leave',
                    on_click = 'on_click',
                },
                color = 'label_color',
                text = 'label_text',
            },
        },
    },
    prop = {
        on_click = function(self, row, text) end,
        array_list = {},
    },
    event = {
        on_prop_change_array_list = function(self, list)
            log.debug('array_list: ' .. #list .. ' rows')
            local bind = self.bind
            bind.array = #list
            for i, text in ipairs(list) do
                bind.label_text[i] = text
                bind.label_color[i] = '#333333'
                bind.on_click[i] = function()
                    self.on_click(self, i, text)
                end
                bind.label_on_mouse_enter[i] = function()
                    bind.label_color[i] = '#666666'
                end
                bind.label_on_mouse_leave[i] = function()
                    bind.label_color[i] = '#333333'
                end
            end
        end,
    },
    method = {
        init = function(self)
            log.debug('row_list first entry: ' .. tostring(self.array_list[1]))
            log.debug('row_list rows: ' .. tostring(self.bind.array))
        end,
    },
}

local tmp = com {
    ui.panel {
        name = 'Root',
        layout = {grow_width = 1, grow_height = 1, direction = 'col'},
        array = 2,
        row_list {name = 'A'},
    },
    prop = {
        array_li = {},
        color = com.getset {
            get = function()
                return 0
            end,
            set = function(self, value)
                print('#$$#$##$' .. tostring(value))
                return false
            end,
        },
    },
    event = {
        on_prop_change_array_li = function() end,
    },
    method = {
        init = function(self)
            log.debug('tmp init')
            for _ in ipairs(self.part.A) do end
            self:select('@A'):set()
            cu.get_final_ext_component(self.ui.child[1]).array_list = {'1', '9', '100'}
            cu.get_final_ext_component(self.ui.child[2]).array_list = {'9', '8', '7'}
        end,
    },
}

local t = tmp:new(nil, {color = '#ffffff'})
t.color = '#ffff00'
t:select('@Root.color'):set('#ff0000')
t.array_li = {1, 2, 3}
