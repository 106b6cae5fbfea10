-- The older set's data grid and grid.
local t = require 'testing'
local testhost = require 'testhost'
local ui = base.ui
local p_ui = base.p_ui
require 'Res/script/common/base/p_ui/datagrid'
require 'Res/script/common/base/p_ui/grid'

local function props(control) return testhost.control(control.id).properties end
-- A next-frame step runs on the second frame after it was queued; what it
-- creates reaches the host at the tick of the frame after that.
local function settle() for _ = 1, 3 do testhost.frame() end end
local function click(control) return testhost.callback('ui_events', 'on_click', control.id, 0, 1, 1) end

-- root > title bar, body > column titles, rows > data row > cell
local function data_rows(root) return root.child[2].child[2].child end

t.case('a data grid shows its content once its first step has run and reports clicks', function()
    local seen = {}
    local content = {
        {'a', 'b', 'c', 'd', 'e'},
        {1, 2, 3, 4, 5}, {'r2', 'x', 33, 'y', 'z'}, {6, 7, 8, 9, 10}, {'p', 'q', 'r', 's', 't'},
    }
    local root, api = ui.create(p_ui.datagrid({title = 'T', bind = {content = 'content', title = 'title',
        on_row_selected = 'row', on_cell_selected = 'cell'}}))
    api.row = function(i, row) seen[#seen + 1] = {'row', i, row} end
    api.cell = function(...) seen[#seen + 1] = {'cell', ...} end
    api.content = content
    t.eq(#data_rows(root), 1, 'written before the first step: not yet shown')
    settle()
    local rows = data_rows(root)
    t.eq(#rows, 4)
    t.eq(#rows[1].child, 5)
    t.eq(props(rows[2].child[3]).text, '33')
    t.eq(props(root.child[2].child[1].child[2]).text, 'b')
    click(rows[2].child[3])
    t.eq(seen, {{'row', 2, content[3]}, {'cell', 2, 3, 33}})
    t.eq(props(rows[2]).color, '#444444')
    click(rows[1].child[1])
    t.eq(props(rows[2]).color, '#666666')
    -- afterwards a write shows at once, more rows at the end, every cell live
    content[#content + 1] = {'u', 'v', 'w', 'x', 'y'}
    api.content = content
    rows = data_rows(root)
    t.eq(#rows, 5, 'written after the first step: shown at once')
    settle()
    seen = {}
    click(rows[5].child[5])
    t.eq(seen, {{'row', 5, content[6]}, {'cell', 5, 5, 'y'}})
    api.title = 'New'
    testhost.frame()
    t.eq(props(root.child[1]).text, 'New')
    api.content = {}
    t.eq(#data_rows(root), 5, 'an empty content changes nothing')
    root:remove()
end)

t.case('a data grid without titles shows the body alone', function()
    local root = ui.create(p_ui.datagrid({show_title = false, show_col_title = false}))
    testhost.frame()
    t.eq(props(root.child[1]).show, false)
    t.eq(props(root.child[2].child[1]).show, false)
    root:remove()
end)

t.case('a grid with a tool bar over two rows of two cells', function()
    local selected = {}
    local root, api = ui.create(ui.panel({p_ui.grid({has_toolbar = true, bind = {on_row_selected = 'sel'}})}))
    api.sel = function(i) selected[#selected + 1] = i end
    testhost.frame()
    local grid = root.child[1]
    local rows = grid.child[1].child
    t.eq(#rows, 2)
    t.eq(#rows[1].child, 2)
    t.eq(props(rows[1].child[1]).text, 'cell')
    t.eq(props(rows[1].child[1]).font.color, '#FF0000')
    t.eq(props(rows[1]).color, '#00FF00')
    t.eq(#grid.child, 12)
    local tool = grid.child[12]
    t.eq(props(tool).text, 'btn10')
    t.eq(props(tool).layout.position, {520, 0})
    click(rows[2])
    t.eq(props(rows[2]).color, '#0000FF')
    click(rows[1])
    t.eq(props(rows[2]).color, '#00FF00')
    t.eq(selected, {2, 1})
    root:remove()
end)

t.case('a grid takes row and column counts and per-index binds', function()
    local root, api = ui.create(p_ui.grid({
        bind = {row = 'rows', col = 'cols', row_height = {'h1', 'h2'}, text = {{'t11', 't12'}, {'t21', 't22'}}}}))
    testhost.frame()
    api.t21 = 'hello'
    api.h2 = 0.5
    local rows = root.child[1].child
    t.eq(props(rows[2].child[1]).text, 'hello')
    t.eq(props(rows[2]).layout.grow_height, 0.5)
    api.cols = 5
    api.rows = 20
    t.eq(#root.child[1].child[20].child, 2, 'the columns follow a step later')
    settle()
    rows = root.child[1].child
    t.eq(#rows, 20)
    for i = 1, 20 do t.eq(#rows[i].child, 5) end
    root:remove()
    local single, single_api = ui.create(p_ui.grid({bind = {text = 'one'}}))
    testhost.frame()
    single_api.one = 'changed'
    t.eq(props(single.child[1].child[1].child[1]).text, 'cell')
    single:remove()
end)

t.done()
