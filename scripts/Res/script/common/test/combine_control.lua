-- A control of the scene's own, a grid beside a datagrid, whose `data`
-- prop fills the datagrid. Its inner template has a bind store of its own,
-- so the forward reaches the datagrid once and never the watcher again.
include 'Res/script/common/base/p_ui/grid'
include 'Res/script/common/base/p_ui/datagrid'
local ui = base.ui
local p_ui = base.p_ui

p_ui.register('my_control', {
    prop = {'data'},
    event = {},
    data = function() return {} end,
    define = function()
        return ui.panel({
            layout = {grow_width = 1, grow_height = 1, direction = 'row'},
            p_ui.grid({row = 2, col = 2, has_toolbar = true}),
            p_ui.datagrid({title = '测试测试', bind = {content = 'data'}}),
        })
    end,
    init = function() end,
    new_bind = p_ui.class.datagrid.new_bind,
    watch = function(self)
        return {data = function(value) self._impl.data = value end}
    end,
})

local _, bind = ui.create(p_ui.my_control({bind = {data = 'data'}}), 'mc')
bind.data = {{'列1', '列2', '列3', '列4', '列5'}, {1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12, 13, 14, 15},
             {16, 17, 18, 19, 20}}
