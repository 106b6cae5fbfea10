-- Replacing a part through its selector and moving controls and components
-- between parents.
local com = require 'Res/script/common/base/gui/component'
local cu = require 'Res/script/common/base/gui/control_util'
local ui = base.ui

local function last(list)
    return list[#list]
end

local A = com {
    ui.panel {
        ui.panel {name = 'h'},
        ui.panel {},
    },
    prop = {a1 = 1},
}

local B = com {
    ui.panel {
        A {name = 'A1', a1 = 11},
        A {name = 'A2', a1 = 22},
        com.slot {name = 'Optional'},
    },
    prop = {b1 = 1},
}

local main = ui.map.main

local a = A:new()
local h = a:select('@h')
local old = h:get()
h:set(ui.label {text = '物品名称', font = {size = 10, color = '#ffffff'}})
local label = h:get()
check(label ~= old and label.text == '物品名称', '替换 a 的 h 槽的控件')

cu.move_to_new_parent(label, main)
check(last(main.child) == label, '从a组件中移到main')

local b = B:new()
local a1, a2 = b.part.A1[1], b.part.A2[1]

cu.move_to_new_parent(a1, main)
check(last(cu.get_children(main)) == a1 and a1.ui.parent == main, '从b组件中移到main')

local children = #cu.get_children(a)
local added = a:new_child(ui.panel {})
check(#cu.get_children(a) == children + 1 and last(cu.get_children(a)) == added, '向a添加控件')

com.destroy(added)
check(#cu.get_children(a) == children and not cu.is_ctrl_exists(added), '向a移除添加的控件')

local c = A:new()
cu.move_to_new_parent(a2, c)
check(last(c.child) == a2 and a2.parent == c and a2.ui.parent == c.ui, '从b组件中移到c')
