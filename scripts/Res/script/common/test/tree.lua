-- A tree of 155 nodes in three levels; its data is printed as JSON before
-- the control adds fields of its own.
include 'Res/script/common/base/p_ui/tree'
local ui = base.ui
local p_ui = base.p_ui

local function nodes(level)
    local list = {}
    for i = 1, 5 do
        local node = {text = string.format('level: %d, index : %d', level, i)}
        if level < 2 then
            node.text = '> ' .. node.text
            local children = nodes(level + 1)
            for j, child in ipairs(children) do node[j] = child end
        end
        list[i] = node
    end
    return list
end

local data = nodes(0)
print(base.json.encode(data))
local _, bind = ui.create(p_ui.tree({
    data = data, layout = {grow_width = 0.5, grow_height = 0.5},
    bind = {on_node_click = 'on_node_click'},
}), 'tree')
bind.on_node_click = function(node) print(node.text) end
