-- The control tree as a map script uses it: a small interface built from
-- templates, created by the next frame, then changed through its binds.
local t = require 'testing'
local testhost = require 'testhost'
local ui = base.ui

local panel, label = ui.panel, ui.label

t.case('a tree is created by the next frame, in place and with its rectangles', function()
    local root, api = ui.create(panel({
        id = 'menu', layout = {width = 300, height = 200, direction = 'col', padding = 10},
        label({id = 'title', text = 'Menu', layout = {grow_width = 1, height = 40}, bind = {text = 'title'}}),
        panel({id = 'rows', array = 2, layout = {grow_width = 1, height = 100, direction = 'col'},
               label({text = '', layout = {grow_width = 1, height = 20}, bind = {text = 'row'}})}),
    }), 'menu')
    t.eq(testhost.control('menu'), nil)
    api.title = 'Main menu'
    api.row[2] = 'second'
    testhost.frame()
    local menu = testhost.control('menu')
    t.eq(menu.parent, 'main')
    t.eq(menu.children, {'title', 'rows'})
    t.eq(menu.rect, {x = 490, y = 260, width = 300, height = 200})
    t.eq(testhost.control('title').properties.text, 'Main menu')
    t.eq(testhost.control('title').rect, {x = 500, y = 270, width = 280, height = 40})
    local rows = testhost.control('rows').children
    t.eq(#rows, 2)
    t.eq(testhost.control(rows[2]).properties.text, 'second')
    t.eq(testhost.control(rows[2]).rect.y, 330)
    api.title = 'Again'
    t.eq(testhost.control('title').properties.text, 'Again')
    t.eq(ui.list.menu, root)
    root:remove()
    t.eq(testhost.control('menu'), nil)
end)

t.case('rows grow through the panel\'s row setter at their own paths', function()
    local root, api = ui.create(panel({id = 'list', array = 1, panel({id = nil,
        label({text = 'x', bind = {text = 'cell'}})})}))
    testhost.frame()
    ui.gui.set_array(root.id, 3)
    t.eq(#root.child, 3)
    testhost.frame()
    api.cell[3] = 'third'
    local row3 = testhost.control(root.child[3].id)
    t.eq(testhost.control(row3.children[1]).properties.text, 'third')
    root:remove()
end)

t.case('a value animation steps with the frames', function()
    local root = ui.create(panel({id = 'fade'}))
    testhost.frame()
    local values = {}
    ui.gui.animate(root.id, 'opacity', function(v) values[#values + 1] = v end, 1, 0, 'linear', 32)
    testhost.frame(16)
    testhost.frame(16)
    testhost.frame(16)
    t.eq(values, {0.5, 0.0})
    root:remove()
end)

t.case('slow creation and slow ticks are reported, not stopped', function()
    local slow = ui.template(function(tmpl)
        testhost.advance(120)
        return ui.view({type = 'panel', name = tmpl.name})
    end, 'slow_panel')
    local root
    local lines = t.lines_since(function() root = ui.create(slow({name = 's', panel({})}), 'slow') end)
    local text = '预创建控件耗时过高 [120.00]ms [slow] [2]个控件'
    t.eq(lines, {{level = 'warn', text = text}, {level = 'print', text = text}})
    local stop = root:on_tick(function() testhost.advance(101) end)
    lines = t.lines_since(function() game_events.on_ui_tick(16) end)
    text = '创建控件耗时过高, 控件个数[2], 总耗时[101.00ms]，创建耗时[0.00ms]'
    t.eq(lines, {{level = 'print', text = text}, {level = 'warn', text = text}})
    stop()
    root:remove()
end)

t.case('a row count from a script is a whole number of 0 to 10000', function()
    for _, bad in ipairs({0 / 0, math.huge, -math.huge, 1e300, -1, 10001}) do
        t.raises(function() ui.create(panel({array = bad, label({})})) end, 'template: array must be a number from 0 to 10000')
    end
    local root = ui.create(panel({array = 1, label({})}))
    testhost.frame()
    for _, bad in ipairs({0 / 0, math.huge, 1e300, 1 << 62, -1, 10001}) do
        t.raises(function() ui.gui.set_array(root.id, bad) end, 'bad argument #2')
        t.eq(#root.child, 1)
    end
    root:remove()
end)

t.done()
