-- The component gallery: every kind of library component on one page, in
-- columns, each demonstration printing its events, with a top bar that
-- moves the editor's main window and switches the page between a light
-- and a dark theme. Loading the module builds the page; `test_window`
-- (docked windows) is run on its own.
local ui = base.ui
local appui = require 'Res/appui/ui/script/appui'
local themes = require 'Res/appui/ui/script/theme/themes'
local editor_window = require 'Res/appui/ui/script/utils/editor_window'
local c = appui.ui

-- The named themes the theme button switches between. "dark" holds no
-- overrides: it reads everything from the defaults.
local light_overrides = {
    font_size_regular = 16,
    font_line_height_regular = 20,
    font_size_heading = 20,
    font_line_height_heading = 24,
    font_size_secondary = 14,
    font_line_height_secondary = 18,
    color_primary = '#f88a83',
    color_regular_1 = '#9081e4',
    color_regular_2 = '#4e3ca5',
    color_regular_3 = '#4ea3ea',
    color_regular_4 = '#4eab84',
    color_regular_5 = '#ffa654',
    color_regular_6 = '#bcca65',
    icon_color_primary = '#818181',
    icon_color_secondary = '#a1a1a1',
    font_color_primary = '#333333',
    font_color_secondary = '#858585',
    background_color = '#e0e0e0',
    panel_color = '#cbcbcb',
    disabled_color = '#c3c3c3',
    warning_color = '#ff0000',
    line_color = '#e4e4e4',
    scroll_width = 10,
}
themes.get_theme('dark')
do
    local light = themes.get_theme('light')
    for key, value in pairs(light_overrides) do light[key] = value end
end

-- The top bar of a page: a press moves the editor's main window until the
-- release; its button flips the page's theme flag and switches the theme.
local function top_bar(window)
    local light = false
    return ui.panel {
        layout = {grow_width = 1, height = 30, direction = 'row', row_content = 'start'},
        event = editor_window.drag_events(window),
        c.button {
            text = 'change style',
            layout = {margin = {left = 8, right = 8}},
            on_click = function()
                light = not light
                themes.change_theme(light and 'light' or 'dark')
                print('click', light)
            end,
        },
    }
end

local function full_panel(colour)
    return ui.panel {layout = {grow_width = 1, grow_height = 1}, color = colour}
end

-- The runner: one page, a column per column name in the order the names
-- first occur, each test under its caption.
local function run_all_test(tests)
    local window = editor_window.main_window('component gallery')
    local page, page_bind = ui.create(ui.panel {
        layout = {grow_width = 1, grow_height = 1, direction = 'col'},
        top_bar(window),
        ui.panel {
            layout = {grow_width = 1, grow_height = 1, direction = 'row', row_content = 'space_around'},
            array = 0,
            bind = {array = 'array'},
            ui.panel {
                name = 'col',
                layout = {grow_width = 0.2, grow_height = 1, direction = 'col', col_content = 'start',
                          margin = {left = 5, right = 5}},
                enable_scroll = true,
                ui.label {
                    layout = {grow_width = 1, height = 30},
                    font = {size = 20},
                    bind = {text = 'col_title'},
                },
            },
        },
    })
    page_bind.array = 1
    local columns = {}
    for _, test in ipairs(tests) do
        local caption, caption_bind = ui.create(ui.label {
            name = 'label',
            layout = {grow_width = 1, height = 30},
            font = {align = 'left'},
            bind = {text = 'text'},
        })
        local control, column_name = test()
        local column = columns[column_name]
        if not column then
            local n = page_bind.array
            column = page.child[2].child[n]
            columns[column_name] = column
            page_bind.col_title[n] = column_name
            page_bind.array = n + 1
        end
        caption_bind.text = control.name
        column:add_child(caption)
        column:add_child(control)
    end
    page_bind.array = page_bind.array - 1
end

-- ---- base -----------------------------------------------------------------

local function test_basic_focus()
    local root, bind = ui.create(c.focus {
        name = 'focus',
        focus = true,
        layout = {width = 70, height = 70},
        on_focus = function() print('focus outer on_focus') end,
        on_focus_lose = function() print('focus outer on_focus_lose') end,
        bind = {on_focus = 'on_focus'},
        c.focus {
            layout = {width = 35, height = 35},
            on_focus = function() print('focus inner   on_focus') end,
            on_focus_lose = function() print('focus inner   on_focus_lose') end,
        },
    })
    bind.on_focus = function() print('outer on_focus') end
    return root, 'base'
end

local function test_basic_border()
    local looks = {
        {0, 4},
        {0, {top = 16, bottom = 16, left = 0, right = 16}},
        {1, 4},
        {1, 16},
        {4, {top = 16, bottom = 0, left = 16, right = 16}},
        {4, 8},
        {16, 16},
    }
    local row = ui.panel {name = 'border', layout = {grow_width = 1, height = 52, direction = 'row'}}
    for i, look in ipairs(looks) do
        row[i] = c.border {
            layout = {width = 50, height = 50, margin = 1},
            color = '#666666',
            border_color = '#00ffff',
            border_width = look[1],
            border_radius = look[2],
        }
    end
    return ui.create(row), 'base'
end

local function test_loading_icon()
    return ui.create(c.loading_icon {name = 'loading_icon'}), 'base'
end

local function test_basic_icon()
    return ui.create(ui.panel {
        name = 'icon',
        layout = {grow_width = 1, height = 64, direction = 'row'},
        c.icon {icon = 'pen', size = 'mini'},
        c.icon {icon = 'edit'},
        c.icon {icon = 'trigger', size = 'large'},
    }), 'base'
end

local function test_button()
    return ui.create(ui.panel {
        name = 'button',
        layout = {grow_width = 1, height = 50, direction = 'row'},
        c.button {text = '测试'},
        c.button {icon = 'test'},
        c.button {icon = 'image', text = '测试'},
        c.button {icon = 'image', text = '测试', status = 'disabled'},
        c.button {
            icon = 'image',
            text = '测试',
            status = 'highlight',
            on_click = function(e) print('click ui', e.ui.name, 'click mouse', e.mouse) end,
        },
        c.button {icon = 'image', text = '测试', status = 'highlight', layout = {width = 100, height = 50}},
    }), 'base'
end

-- An automatic tooltip around a label reading the place and the align as
-- given; an empty one keeps the tooltip's default.
local function auto_tip(place, align, tip)
    return c.tooltip {
        tip = tip,
        place = place ~= '' and place or nil,
        align = align ~= '' and align or nil,
        ui.label {
            text = place .. ' ' .. align,
            layout = {width = 90, height = 30, margin = 1},
            enable_drag = true,
        },
    }
end

local function test_tooltip()
    local aligns = {'start', '', 'end'}
    local rows = {}
    local function line(place)
        local row = ui.panel {layout = {grow_width = 1, height = 32, direction = 'row'}}
        for i, align in ipairs(aligns) do row[i] = auto_tip(place, align, '这是tip') end
        rows[#rows + 1] = row
    end
    line('top')
    for _, align in ipairs(aligns) do
        rows[#rows + 1] = ui.panel {
            layout = {grow_width = 1, height = 32, direction = 'row', row_content = 'space_between'},
            auto_tip('left', align, '这\n是\ntip'),
            auto_tip('right', align, '这\n是\ntip'),
        }
    end
    line('bottom')
    rows[#rows + 1] = c.tooltip {
        auto = false,
        tip = '这是tip',
        bind = {tip_show = 'tip_show'},
        ui.label {text = 'set tip_show', layout = {width = 100, height = 30}},
    }
    local root_template = ui.panel {name = 'tooltip', layout = {grow_width = 1, height = 200, direction = 'col'}}
    for i, row in ipairs(rows) do root_template[i] = row end
    local root, bind = ui.create(root_template)
    local shown = false
    base.timer(1000, 10, function()
        shown = not shown
        bind.tip_show = shown
    end)
    return root, 'base'
end

-- ---- form -----------------------------------------------------------------

local function test_input()
    local function field(args)
        args.layout = args.layout or {width = 100, height = 30}
        args.placeholder = '占位符'
        args.tip = 'tip文本'
        args.focus = true
        return c.input(args)
    end
    return ui.create(ui.panel {
        name = 'input',
        layout = {grow_width = 1, height = 80, direction = 'row'},
        field {
            text = 'testinput',
            on_input = function(e) print('input', e.text) end,
            on_change = function(e) print('on_change', e.text, e.by_ui) end,
        },
        field {tip_type = 'info'},
        field {layout = {width = 100, height = 80}, tip_type = 'error', multi_line = true},
    }), 'form'
end

local function test_number_input()
    return ui.create(c.number_input {
        name = 'number_input',
        layout = {width = 200, height = 30},
        placeholder = '数字',
        focus = true,
        on_input = function(e) print('number_input on_input', e.number) end,
        on_change = function(e) print('number_input on_change', e.number) end,
    }), 'form'
end

-- `count` short number texts, the second given as a record.
local function number_options(count)
    local options = {'11111', {text = 'test'}}
    for i = 3, count do options[i] = tostring(i % 10) end
    return options
end

local function test_select()
    local function on_change(e) print('select on_change', e.index, e.text, e.option) end
    return ui.create(ui.panel {
        name = 'select',
        layout = {grow_width = 1, height = 30, direction = 'row'},
        c.select {
            name = 'select',
            layout = {width = 100, height = 30},
            enable_drag = true,
            open = true,
            options_width = 'auto',
            options = {'11111111111', '2222', '333', '44433333333333333'},
            on_change = on_change,
        },
        c.select {
            layout = {width = 100, height = 30},
            enable_drag = true,
            options_width = 'grow',
            options = number_options(30),
            index = 1,
            on_change = on_change,
        },
        c.select {
            layout = {width = 100, height = 30},
            enable_drag = true,
            options_width = 'grow',
            options = number_options(40),
            on_change = on_change,
        },
    }), 'form'
end

local function test_simple_form()
    return ui.create(c.simple_form {
        name = 'simple_form',
        layout = {grow_width = 1},
        form = {
            {type = 'input', key = 'a', text = '测试', tip = '这是tip'},
            {type = 'input', key = 'b'},
            {type = 'number_input', key = 'c', text = '测试112345554789699'},
            {type = 'select', key = 'd', text = '选项', options = {1, 2, 3, 4}, placeholder = '请 选 择'},
            {type = 'label', key = 'e', text = '文本'},
            {type = 'slider', key = 'f', text = '拖动', range = {0, 50}, step = 2},
        },
        form_value = {e = '这是一段文本'},
        text_col_self = 'end',
        style = 'color_regular_1',
        on_change = function(e)
            print(e.item, e.key, e.value, e.form_value, e.by_ui)
            local keys = {}
            for key in pairs(e.form_value) do keys[#keys + 1] = key end
            table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)
            for _, key in ipairs(keys) do print(key, e.form_value[key]) end
        end,
    }), 'form'
end

-- Seven sliders bound to the same names, so one write moves them all, and
-- the fields and buttons that change their range, step, value and enable.
local function test_slider()
    local stored, low, high, step, enabled = 10, 0, 100, 1, true
    local shared = {value = 'value', on_change = 'on_change', range = 'range', step = 'step', enable = 'enable'}
    local function slider(kind, args)
        args.value = 10
        args.step = 1
        args.range = {0, 100}
        args.bind = shared
        return kind(args)
    end
    local function field(text, bound, on_change, width)
        return c.input {
            text = text,
            style = 'color_regular_1',
            layout = {width = width or 60, height = 30, margin = 5},
            bind = {text = bound},
            on_change = on_change,
        }
    end
    local function button(text, bound)
        return c.button {text = text, layout = {margin = 5}, bind = {on_click = bound}}
    end
    local function row(...)
        return ui.panel {layout = {grow_width = 1, height = 40, direction = 'row'}, ...}
    end
    -- A field's text read as a number; a text that is not one keeps `old`.
    local function number_of(text, old) return tonumber(text) or old end
    local root, bind = ui.create(ui.panel {
        name = 'slider_test',
        layout = {grow_width = 1, height = 520, direction = 'col', col_content = 'start'},
        slider(c.slider, {layout = {grow_width = 1, height = 20, margin = {top = 20, left = 10, right = 10}}}),
        slider(c.slider, {show_handle_bar = false, style = 'color_regular_1'}),
        slider(c.slider, {layout = {grow_width = 1, height = 25}, style = 'color_regular_2'}),
        ui.panel {
            layout = {grow_width = 1, height = 90, direction = 'col'},
            slider(c.label_slider, {style = 'color_regular_3'}),
            slider(c.label_slider, {style = 'color_regular_3', text_width = 100, text_align = 'left'}),
            slider(c.label_slider, {style = 'color_regular_3', text_align = 'right', text_grow_width = 0.5}),
        },
        slider(c.icon_slider, {style = 'color_regular_4', left_icon = 'pen', right_icon = 'pen'}),
        row(
            field('0', 'left', function(e) low = number_of(e.text, low) end),
            ui.label {text = '-', layout = {width = 10, height = 30}},
            field('100', 'right', function(e) high = number_of(e.text, high) end),
            button('修改range', 'change_range')),
        row(field('1', 'in_step', function(e) step = number_of(e.text, step) end, 100),
            button('修改步长', 'change_step')),
        row(field('10', 'num', function(e) stored = number_of(e.text, stored) end, 100),
            button('修改value', 'on_click')),
        c.button {text = '禁用', layout = {margin = 5}, bind = {on_click = 'change_enable', text = 'enable_text'}},
    })
    bind.change_range = function() bind.range = {low, high} end
    bind.change_step = function() bind.step = step end
    bind.on_click = function()
        print('click', stored)
        bind.value = stored
    end
    bind.change_enable = function()
        enabled = not enabled
        bind.enable = enabled
        bind.enable_text = enabled and '禁用' or '取消禁用'
    end
    bind.on_change = function(value)
        bind.num = string.format('%.2f', value)
        bind.value = value
    end
    return root, 'form'
end

-- ---- other ----------------------------------------------------------------

-- The sample menu items; `top` names the texts of the second top entry.
local function menu_items(texts)
    return {
        {text = texts[1], key = 'ctrl+1'},
        {text = texts[2], checked = true},
        {is_line = true},
        {text = texts[3], icon = 'test', {text = texts[4]}},
        {text = texts[5], icon = 'test', disabled = true},
    }
end

local function test_menu_panel()
    return ui.create(c.menu_panel {
        name = 'menu_panel',
        data = menu_items {'1111', '2222', '333', '333', '333'},
        on_click = function(e) print('menu_panel on_click', e.text) end,
    }), 'other'
end

local function test_menu()
    local first = menu_items {'1111', '2222', '333', '333', '333'}
    first.text = '菜单按钮'
    local second = menu_items {'3333', '4444', '55', '666', '77'}
    second[1].key = 'ctrl+1'
    second.text = '菜单按钮2'
    return ui.create(ui.panel {
        name = 'menu',
        layout = {grow_width = 1, height = 50},
        c.menu {
            data = {first, second, {text = 'no child'}},
            on_click = function(e) print('menu on_click', e.text, e.item) end,
        },
    }), 'other'
end

-- The sample trees, made once: both trees are given the same records.
local first_tree = {
    text = '实例1',
    {text = '本地资源1', {text = '玩家控制器1'}, {text = '输入1'}},
}
local second_tree = {
    text = '实例2',
    icon = 'pen',
    {
        text = '本地资源2',
        icon = 'edit',
        {text = '玩家控制器2', icon = 'trigger', show_add_icon = true},
        {text = 'test2', icon = 'vertical'},
        {text = '输入21111111111', icon = 'code', show_add_icon = true},
        {text = '输入3', icon = 'unit'},
        {text = '输入4', icon = 'items'},
        {text = '输入5', icon = 'terrain'},
    },
}

local function text_of(node)
    if type(node) == 'table' then return node.text end
end

-- A tree test: the component, its prints under `label`, and the timers
-- that give it the second tree at 3000 ms and the filter at 5000 and
-- 6000 ms.
local function tree_test(kind, name, height, label, extra)
    local args = {
        name = name,
        layout = {grow_width = 1, height = height},
        data = first_tree,
        search = '',
        default_expand = true,
        leaf_no_icon = true,
        bind = {data = 'data', search = 'search'},
        on_node_click = function(e)
            print(label .. ' on_click', text_of(e.data), text_of(e.parent_data), e.mouse)
        end,
        on_node_change = function(e)
            print(label .. ' on_node_change', text_of(e.data), text_of(e.parent_data))
        end,
        on_node_expand = function(e)
            print(label .. ' on_node_expand', text_of(e.data), e.data and e.data.expand, text_of(e.parent_data))
        end,
    }
    for key, value in pairs(extra or {}) do args[key] = value end
    local root, bind = ui.create(kind(args))
    base.wait(3000, function()
        bind.data = second_tree
        base.wait(2000, function() bind.search = '输' end)
        base.wait(3000, function() bind.search = '输' end)
    end)
    return root, 'other'
end

local function test_tree()
    return tree_test(c.tree, 'tree', 150, 'tree')
end

local function test_icon_tree()
    return tree_test(c.icon_tree, 'icon_tree', 120, 'icon_tree', {
        on_add_icon_click = function(e)
            print('icon_tree on_add_icon_click', text_of(e.data), text_of(e.parent_data), e.mouse)
        end,
    })
end

local function test_collapse()
    return ui.create(c.collapse {
        name = 'collapse',
        title = '测试',
        layout = {grow_width = 1},
        ui.panel {layout = {grow_width = 1, height = 100}},
    }), 'other'
end

-- ---- label_group ----------------------------------------------------------

local function test_label_group()
    local function items(count)
        local all = {
            {text = '文本'},
            {text = '选中项', icon = 'pen'},
            {text = '悬浮'},
            {text = '禁用', enable = false},
            {icon = 'pen'},
        }
        return {table.unpack(all, 1, count)}
    end
    local shared = {selected_index = 'selected_index', on_change_selected = 'on_change_selected'}
    local root, bind = ui.create(ui.panel {
        name = 'lable_test',
        layout = {grow_width = 1, height = 160, direction = 'col', padding = 20},
        c.label_group {items = items(5), bind = shared},
        c.label_group {
            items = items(4),
            layout = {margin = 5},
            style = 'color_regular_4',
            font_size = 18,
            bind = shared,
        },
        c.input {
            placeholder = '选中item_index',
            layout = {width = 100, height = 30},
            bind = {on_input = 'on_input', text = 'input_index'},
        },
    })
    bind.on_input = function(e) bind.selected_index = tonumber(e.text) end
    bind.on_change_selected = function(index) bind.input_index = tostring(index) end
    return root, 'label_group'
end

-- ---- docked windows -------------------------------------------------------

local function docked(args, colour)
    args[1] = full_panel(colour)
    return c.window(args)
end

local function test_window()
    local window = editor_window.main_window('test_window')
    local page = ui.create(ui.panel {
        layout = {grow_width = 1, grow_height = 1, direction = 'col'},
        top_bar(window),
        ui.dock_area {
            id = 'slot',
            layout = {grow_width = 1, grow_height = 1},
            c.window {
                id = '___window1',
                title_name = '中间',
                dock_width = -1,
                dock_height = -1,
                full_panel(),
            },
        },
    })
    local function add_to_slot(template)
        local control = ui.create(template)
        ui.map['slot']:add_child(control)
    end
    base.next(function()
        add_to_slot(docked({title_name = '左边', dock_width = 300, dock_height = 300,
                            dock_target = '___window1', dock_type = 'left'}, '#ff0000'))
        add_to_slot(docked({id = '____right', title_name = '右边', dock_width = 450, dock_height = 450,
                            dock_target = '___window1', dock_type = 'right'}, '#00ff00'))
        base.next(function()
            add_to_slot(docked({title_name = '右边第二个', dock_width = 450, dock_height = 450,
                                dock_target = '____right', dock_type = 'center'}, '#0000ff'))
        end)
    end)
    return page, 'window'
end

-- ---- the gallery ----------------------------------------------------------

local gallery = {
    run_all_test = run_all_test,
    test_window = test_window,
    test_basic_focus = test_basic_focus,
    test_basic_border = test_basic_border,
    test_loading_icon = test_loading_icon,
    test_basic_icon = test_basic_icon,
    test_button = test_button,
    test_tooltip = test_tooltip,
    test_input = test_input,
    test_number_input = test_number_input,
    test_select = test_select,
    test_menu_panel = test_menu_panel,
    test_menu = test_menu,
    test_tree = test_tree,
    test_icon_tree = test_icon_tree,
    test_simple_form = test_simple_form,
    test_collapse = test_collapse,
    test_slider = test_slider,
    test_label_group = test_label_group,
}

-- The gallery's tests, in the order of its columns' contents.
gallery.list = {
    test_basic_focus,
    test_basic_border,
    test_loading_icon,
    test_basic_icon,
    test_button,
    test_tooltip,
    test_input,
    test_number_input,
    test_select,
    test_menu_panel,
    test_menu,
    test_tree,
    test_icon_tree,
    test_simple_form,
    test_collapse,
    test_slider,
    test_label_group,
}

run_all_test(gallery.list)

return gallery
