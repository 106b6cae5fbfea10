-- Custom events with default and connected handlers, and the built-in
-- removal event.
local com = require 'Res/script/common/base/gui/component'
local ui = base.ui

local check_count = 0

local B = com {
    ui.panel {
        layout = {width = 100, height = 100},
        color = 'rgba(123,123,123,1)',
        on_click = function()
            print('click event')
        end,
    },
    event = {
        b_custom_event = function(self, text)
            print('B default b_custom_event handler, with msg: ' .. text)
            check_count = check_count + 1
        end,
    },
}

local C = com {
    ui.panel {
        layout = {width = 100, height = 100},
        B {name = 'bbb'},
    },
    event = {
        c_custom_event = true,
        on_remove = function()
            print('on_remove')
            check_count = check_count + 1
        end,
        on_tick = function(self, elapsed)
            print('on_tick ' .. tostring(elapsed))
        end,
    },
}

local cc = C:new()
cc:connect('c_custom_event', function(self)
    local b = self:select('@bbb'):get()
    b:emit('b_custom_event', '\\ hello world /')
    check_count = check_count + 1
end)

cc:emit('c_custom_event')
check(check_count == 2, '测试触发自定义事件')

cc:destroy()
check(check_count == 3, '测试触发事件')
