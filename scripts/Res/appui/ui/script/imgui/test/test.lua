-- A stress test of the host's immediate-mode UI: a virtual list of a
-- thousand rows that declares only the rows in view, an input field, and
-- a grid of 50 x 20 labels (70 x 60 after "toggle line") with a hover
-- panel per cell; all drawn every frame.
require '@common.base'
local editor_window = require 'Res/appui/ui/script/utils/editor_window'

-- The editor host's own modules: they must load, nothing of theirs is used.
local main_window = editor_window.main_window('imgui stress test')
if main_window then
    require '@veruzevuri.global'
    require '@veruzevuri.utils'
    require '@veruzevuri.config'
    require '@veruzevuri.console'
    GetMainFrame()
end

-- The host's immediate-mode operations, bound directly.
local host_ops = require 'Res/appui/ui/script/imgui/basic/basic'
local gui = {}
for _, name in ipairs {'begin_view', 'end_view', 'begin_ui', 'end_ui', 'props', 'state'} do
    gui[name] = host_ops[name]
end

local profiler = require 'Res/script/common/base/profiler'

-- The grid's setting.
local grid = {rows = 50, cols = 20, row_height = 13, toggled = false}
local function toggle()
    grid.toggled = not grid.toggled
    if grid.toggled then
        grid.rows, grid.cols, grid.row_height = 70, 60, 10
    else
        grid.rows, grid.cols, grid.row_height = 50, 20, 13
    end
end

local field_text = 'test'

-- The list cursor, valid within one frame.
local scroll_height = 0
local scroll_range = nil
-- Until the host has laid the list out, its view is its top 500 pixels.
local kListHeight = 500
local kRowHeight = 15
local kRows = 1000

-- The retained page: the title bar that moves the window and the toggle.
base.ui.create(base.ui.panel {
    layout = {grow_width = 1, grow_height = 1, direction = 'col', col_content = 'start'},
    z_index = -1,
    base.ui.panel {
        name = 'title_bar',
        layout = {grow_width = 1, height = 30},
        event = editor_window.drag_events(main_window),
    },
    base.ui.label {
        name = 'toggle line',
        text = 'toggle line',
        layout = {width = 100, height = 30, position = {0, 0}},
        event = {
            on_click = function()
                local watch = profiler.new()
                watch:start()
                toggle()
                base.next(function()
                    base.next(function()
                        watch:finish()
                        print(watch:get_used())
                    end)
                end)
            end,
        },
    },
})

local function scroll_panel_init() return {enable_scroll = true, color = '#333333'} end
local function placement() return {layout = {position = {1100, 200}, width = 300, height = 500}} end

-- Opens the list panel and its container; false when it is not drawn.
local function begin_scroll(name, place)
    if not gui.begin_ui('panel', name, scroll_panel_init) then return false end
    scroll_height = 0
    scroll_range = gui.state().scroll_range or {0, kListHeight}
    gui.props(place)
    gui.begin_ui('panel', 'container', 2)
    return true
end

local function container_props(height)
    return {layout = {grow_width = 1, height = height}, color = '#004400'}
end

local function end_scroll()
    gui.props(scroll_height, container_props)
    gui.end_ui()
    gui.end_ui()
end

local function row_props(height, start)
    return {layout = {grow_width = 1, height = height, relative = {0, start}, col_self = 'start'}}
end

-- Places one row of `height`; true (the row opened) when it meets the view.
local function begin_scroll_item(name, height)
    local start = scroll_height
    local finish = start + height
    scroll_height = finish
    if finish < scroll_range[1] or start > scroll_range[2] then return false end
    gui.begin_ui('panel', name)
    gui.props(height, start, row_props)
    return true
end

local function end_scroll_item() gui.end_ui() end

local function cell_colour(press, focus, hover)
    if press == 1 then return '#00ffff' end
    if focus then return '#0000ff' end
    if hover then return '#ff0000' end
    return nil
end

local function list_label_props(k, press, drag, focus, hover)
    local colour = drag and '#00ff00' or cell_colour(press, focus, hover)
    return {text = tostring(k), layout = {grow_width = 1, grow_height = 1}, enable_drag = true, color = colour}
end

local function field_props(text)
    return {layout = {width = 100, height = 50, position = {1100, 100}}, color = '#444444', text = text}
end

local function table_init()
    return {
        layout = {width = 1000, height = 800, direction = 'col', padding = 50, position = {20, 100}},
        color = '#444444',
        enable_scroll = true,
    }
end

local function table_scroll(v) return {scroll_pos = v - 100} end

local function grid_row_props(height, hover)
    return {
        layout = {grow_width = 1, height = height, direction = 'row'},
        color = hover and '#ff00ff' or '#335533',
        opacity = 0.5,
    }
end

local function cell_init() return {layout = {grow_width = 1, grow_height = 1}, font = {size = 10}} end

local function cell_props(press, focus, hover, j)
    return {text = tostring(j), color = cell_colour(press, focus, hover)}
end

local function draw_list()
    if not begin_scroll('scroll_test', placement) then return end
    for k = 1, kRows do
        if begin_scroll_item(k, kRowHeight) then
            gui.begin_ui('label')
            local s = gui.state()
            gui.props(k, s.press, s.drag, s.focus, s.hover, list_label_props)
            gui.end_ui()
            end_scroll_item()
        end
    end
    end_scroll()
end

local function draw_field()
    gui.begin_ui('input')
    local typed = gui.state().on_input
    if typed then field_text = typed end
    gui.props(field_text, field_props)
    gui.end_ui()
end

local function draw_grid(mouse_x, mouse_y)
    if not gui.begin_ui('panel', 'table', table_init) then return end
    gui.props(1, table_scroll)
    for i = 1, grid.rows do
        gui.begin_ui('panel', i)
        gui.props(grid.row_height, gui.state().hover, grid_row_props)
        for j = 1, grid.cols do
            gui.begin_ui('label', j, cell_init)
            local s = gui.state()
            if s.click then print(s.id) end
            if s.hover then
                if gui.begin_view('main', i + j) then
                    gui.begin_ui('panel', 'test', function()
                        print('j', j)
                        return {
                            layout = {width = 100, height = 100, position = {mouse_x, mouse_y}},
                            color = '#00ff00',
                            static = true,
                            z_index = 100,
                        }
                    end)
                    gui.end_ui()
                    gui.end_view()
                end
            end
            gui.props(s.press, s.focus, s.hover, j, cell_props)
            gui.end_ui()
        end
        gui.end_ui()
    end
    gui.end_ui()
end

local function test_imgui()
    base.game:event('on_post_update', function()
        local mouse = base.screen:input_mouse()
        local mouse_x, mouse_y = mouse[1], mouse[2]
        if not gui.begin_view('main', 'test') then return end
        draw_list()
        draw_field()
        draw_grid(mouse_x, mouse_y)
        gui.end_view()
    end)
end

test_imgui()
