-- The older set's tree view.
local t = require 'testing'
local testhost = require 'testhost'
local ui = base.ui
local p_ui = base.p_ui
require 'Res/script/common/base/p_ui/tree'

local function props(control) return testhost.control(control.id).properties end
local function event(control, name) return testhost.callback('ui_events', name, control.id, 0, 1, 1) end
local function settle() for _ = 1, 3 do testhost.frame() end end

-- five records of five children of five: 155 nodes
local function forest()
    local list = {}
    for i = 1, 5 do
        local top = {name = 'n' .. i}
        for j = 1, 5 do
            local mid = {text = 'n' .. i .. j}
            for k = 1, 5 do mid[k] = {text = 'n' .. i .. j .. k} end
            top[j] = mid
        end
        list[i] = top
    end
    return list
end

t.case('a tree of 155 nodes: indented, closed until double-clicked, one label selected', function()
    local list = forest()
    list[2].expand = true
    local clicked = {}
    local root, api = ui.create(p_ui.tree({data = list, bind = {data = 'data', on_node_click = 'click'}}))
    api.click = function(record) clicked[#clicked + 1] = record.text end
    testhost.frame()
    local count = 0
    local function walk(records, level)
        for _, r in ipairs(records) do
            count = count + 1
            t.eq(props(r._node).layout.margin.left, level * 20)
            walk(r, level + 1)
        end
    end
    walk(list, 0)
    t.eq(count, 155)
    t.eq(list[1].text, 'n1', 'a name stands in for the text')
    t.eq(#root.child, 5)
    local container = list[1]._node.child[2]
    t.eq(props(container).show, false)
    t.eq(props(list[2]._node.child[2]).show, true)
    t.eq(props(container).transition.show.time, 200)
    local label = list[1]._node.child[1]
    event(label, 'on_double_click')
    t.eq(props(container).show, true)
    event(label, 'on_double_click')
    t.eq(props(container).show, false)
    event(label, 'on_click')
    t.eq(props(label).color, 'rgb(0, 0, 255)')
    event(label, 'on_mouse_leave')
    t.eq(props(label).color, 'rgb(0, 0, 255)', 'the selected label keeps its highlight')
    local other = list[3][2]._node.child[1]
    event(other, 'on_mouse_enter')
    t.eq(props(other).color, 'rgb(0, 0, 255)')
    event(other, 'on_mouse_leave')
    t.eq(props(other).color, 'rgba(0, 0, 0, 0)')
    event(other, 'on_click')
    t.eq(props(label).color, 'rgba(0, 0, 0, 0)')
    t.eq(clicked, {'n1', 'n32'})
    root:remove()
end)

t.case('writing data twice before the next step shows the last list alone', function()
    local root, api = ui.create(p_ui.tree({bind = {data = 'data'}}))
    testhost.frame()
    t.eq(#root.child, 0)
    api.data = {{text = 'a'}, {text = 'b'}}
    api.data = {{text = 'c'}}
    settle()
    t.eq(#root.child, 1)
    t.eq(props(root.child[1].child[1]).text, 'c')
    api.data = {{text = 'd'}, {text = 'e'}}
    t.eq(#root.child, 0, 'the old nodes go at once')
    settle()
    t.eq(#root.child, 2)
    root:remove()
end)

t.done()
