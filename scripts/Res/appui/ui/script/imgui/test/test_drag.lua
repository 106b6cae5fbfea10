-- Drag and drop between immediate-mode elements: three labels that swap
-- their items when one is dropped on another, each dragged with a preview
-- under the pointer; and a label moved by dragging it, which keeps the
-- place where it was grabbed under the pointer.
local imgui = require 'Res/appui/ui/script/imgui/imgui'
local auto_scale = base.ui.auto_scale

local items = {
    {text = 'drag drop me1', color = '#0000ff'},
    {text = 'drag drop me2222', color = '#ff0000'},
    {text = 'drag drop me 33333', color = '#00ff00'},
}
local field_text = 'test'

local function mouse()
    local at = base.screen:input_mouse()
    return at[1], at[2]
end

local function drop_container()
    return {layout = {width = 500, height = 500, direction = 'row'}, color = '#333333'}
end

local function move_container()
    return {layout = {width = 500, height = 500, direction = 'row', position = {100, 100}}, color = '#333333'}
end

local function drop_label_props(item, hovered)
    return {
        layout = {width = 100, height = 100, margin = 10},
        color = item.color,
        text = item.text,
        enable_drag = true,
        enable_drop = true,
        scale = hovered and 1.1 or 1,
    }
end

local function preview_props(x, y, item)
    return {static = true, layout = {position = {x, y}}, text = item.text, color = item.color}
end

local function field_props(text)
    return {layout = {width = 100, height = 30}, color = '#999999', text = text}
end

local function movable_props(x, y)
    local layout = {width = 100, height = 100, margin = 10}
    if x and y then layout.position = {x, y} end
    return {layout = layout, color = '#555555', enable_drag = true, text = 'drag me'}
end

-- One drop label: its drag start and end, a drop on it, and the preview
-- while it is dragged.
local function drop_label(i)
    if not imgui.begin_ui('label', i) then return end
    local own = imgui.data()
    local state = imgui.state()
    local hovered = state.drop_hover ~= nil and state.drop_hover ~= own
    imgui.props(items[i], hovered, drop_label_props)
    if state.on_drag_begin then
        print('')
        print('drag start')
        own.type = 'drag_test'
        own.index = i
        own.success = false
    end
    if state.on_drag_end then
        print('drag end')
        if own.success ~= true then print('drop failed') end
    end
    local dropped = state.on_drop
    if dropped ~= nil and dropped ~= own and dropped.type == 'drag_test' then
        print('drop success')
        dropped.success = true
        local j = dropped.index
        if items[j] then items[i], items[j] = items[j], items[i] end
    end
    if state.drag then
        if imgui.begin_view('main') then
            local x, y = mouse()
            local scale = auto_scale.current_scale()
            imgui.begin_ui('label')
            imgui.props(x / scale, y / scale, items[i], preview_props)
            imgui.end_ui()
            imgui.end_view()
        end
    end
    imgui.end_ui()
end

local function draw_drop_labels()
    if not imgui.begin_view('main') then return end
    if imgui.begin_ui('panel', 'container', drop_container) then
        for i = 1, 3 do drop_label(i) end
        imgui.end_ui()
    end
    imgui.end_view()
end

local function draw_movable_label()
    if not imgui.begin_view('main') then return end
    if imgui.begin_ui('panel', 'container', move_container) then
        if imgui.begin_ui('input', 'text') then
            local typed = imgui.state().on_input
            if typed then field_text = typed end
            imgui.props(field_text, field_props)
            imgui.end_ui()
            if typed then print(field_text) end
        end
        local container_id = imgui.state().id
        if imgui.begin_ui('label') then
            local own = imgui.data()
            local state = imgui.state()
            if state.on_drag_begin then
                local cx, cy = imgui.ui_get_rect(container_id)
                local lx, ly = imgui.ui_get_rect(state.id)
                local mx, my = mouse()
                if cx and lx then
                    own.delta_x = cx + mx - lx
                    own.delta_y = cy + my - ly
                end
            end
            if state.drag and own.delta_x then
                local mx, my = mouse()
                local scale = auto_scale.current_scale()
                own.x = (mx - own.delta_x) / scale
                own.y = (my - own.delta_y) / scale
            end
            imgui.props(own.x, own.y, movable_props)
            imgui.end_ui()
        end
        imgui.end_ui()
    end
    imgui.end_view()
end

-- The newer handler is notified first: the movable label comes before the
-- drop labels in every frame.
base.game:event('on_post_update', draw_drop_labels)
base.game:event('on_post_update', draw_movable_label)
