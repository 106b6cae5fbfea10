-- The built-in controls' creation written plainly in Lua: the records
-- `ui.create` makes for a tree of built-in controls without binds, field
-- by field, and the UI tick's batch to the host, with nothing native but
-- the host's own entry. The yardstick the plain-creation benchmark
-- compares `ui.create` and its tick with.
--
-- new(host, types, common, meta) -> peer
--   host: `hand_over(batch)` gives the host a batch of creation records
--     ({type, id, parent, properties}); `subscribe(id, name)`.
--   types: type name -> {own = {property names}, special = text or nil}.
--   common: the property names every built-in type follows.
--   meta: the metatable of control records.
-- peer.create(template) -> root; peer.tick(); peer.remove(root);
-- differs(native, plain) -> what differs between two record trees, or nil.
-- bench(...): the benchmark's rounds, at the end.

local M = {}

local script_fields = {
  type = true, id = true, parent = true, child = true, removed = true, on_remove = true,
  _flush = true, event = true, array = true, _visible = true,
}
local partners = {
  on_mouse_enter = {'on_mouse_leave'}, on_mouse_leave = {'on_mouse_enter'},
  on_click = {'on_mouse_down'}, on_mouse_down = {'on_click'},
  on_drag = {'on_drop'}, on_drop = {'on_drag'},
  on_focus = {'on_focus_lose'}, on_focus_lose = {'on_focus'},
  on_long_click = {'on_mouse_down', 'on_mouse_leave', 'on_click'},
}
local self_key = {}

local function deep_copy(value)
  if type(value) ~= 'table' then return value end
  local copy = {}
  for k, v in next, value do copy[k] = deep_copy(v) end
  return copy
end

local function sorted_keys(t)
  local keys = {}
  for k in next, t do
    if type(k) == 'string' then keys[#keys + 1] = k end
  end
  table.sort(keys)
  return keys
end

function M.new(host, types, common, meta)
  local peer = {}
  local map, id_map, queue = {}, {}, {}
  local index = 0
  local root = setmetatable({type = 'main', id = 'main', child = {}}, meta)
  map.main = root

  local function count(control, name, delta)
    local counts = rawget(control, 'event_subscribe')
    if counts == nil then
      counts = {}
      control.event_subscribe = counts
    end
    local function move(n)
      local after = (counts[n] or 0) + delta
      counts[n] = after > 0 and after or nil
    end
    move(name)
    for _, partner in ipairs(partners[name] or {}) do move(partner) end
  end

  local function label_metadata(node)
    node.__metadata = {editable_prop = {{text = {[self_key] = {
      category = 'label', text = '文本', advance = false, type = 'input', input_type = 'string',
      placeholder = '请输入',
    }}}}}
  end

  local function follow_font(control, node)
    local font = node.font
    font = type(font) == 'table' and deep_copy(font) or {}
    control.font = font
    if font.size == nil then font.size = 14 end
  end

  local function create_control(node, parent)
    local name = node.__ui_type
    local kind = types[name]
    if kind == nil then error('no control type registered as ' .. tostring(name)) end
    local control = {type = name, name = node.name, id = node.id}
    index = index + 1
    if control.id == nil then control.id = 'ui-' .. index .. '-' .. tostring(node.name) end
    control.child = {}
    setmetatable(control, meta)
    id_map[control.id] = control
    queue[#queue + 1] = control
    for _, key in ipairs(kind.own) do
      local value = node[key]
      if value ~= nil then control[key] = value end
    end
    local special = kind.special
    if special == 'input' then
      follow_font(control, node)
      for _, event in ipairs({'on_focus', 'on_focus_lose', 'on_input'}) do count(control, event, 1) end
    elseif special == 'label' then
      follow_font(control, node)
      label_metadata(node)
    elseif special == 'panel' then
      control.array = node.array
    end
    for _, key in ipairs(common) do
      local value = node[key]
      if value ~= nil then control[key] = value end
    end
    control.name = node.name
    control.event = deep_copy(node.event)
    control.layout = deep_copy(node.layout)
    control.transition = deep_copy(node.transition)
    control.__metadata = node.__metadata
    if type(control.event) == 'table' then
      for _, event in ipairs(sorted_keys(control.event)) do
        if event == 'on_dropped' or event == 'on_throw' then event = 'on_drop' end
        count(control, event, 1)
      end
    end
    if control.static == nil and control.enable == nil and control.enable_scroll == nil and
        control.event == nil and name ~= 'viewport' then
      control.static = true
    end
    local list = parent.child
    list[#list + 1] = control
    control.parent = parent
    return control
  end

  -- The template hooks: text controls get the font family; sizes relative
  -- to the screen would be worked out here (the benchmarks' trees have none).
  local function run_hooks(template)
    local stack = {template}
    while #stack > 0 do
      local node = table.remove(stack)
      local kind = rawget(node, '__ui_type')
      if kind == 'label' or kind == 'input' then
        local font = rawget(node, 'font')
        if type(font) ~= 'table' then
          font = {}
          node.font = font
        end
        font.family = 'Microsoft Yahei'
      end
      for i = #node, 1, -1 do
        if type(node[i]) == 'table' then stack[#stack + 1] = node[i] end
      end
    end
  end

  function peer.create(template)
    run_hooks(template)
    local top = 1
    local nodes = {template}
    local controls = {create_control(template, root)}
    local next_child = {1}
    while top > 0 do
      local node = nodes[top]
      local i = next_child[top]
      local child = node[i]
      if child == nil then
        top = top - 1
      else
        next_child[top] = i + 1
        local control = create_control(child, controls[top])
        top = top + 1
        nodes[top], controls[top], next_child[top] = child, control, 1
      end
    end
    return controls[1]
  end

  function peer.tick()
    local waiting = queue
    if #waiting == 0 then return end
    queue = {}
    local batch, made = {}, {}
    for i = 1, #waiting do
      local control = waiting[i]
      if not rawget(control, 'removed') then
        local properties = {}
        for k, v in next, control do
          if type(k) == 'string' and not script_fields[k] and
              not (string.byte(k, 1) == 95 and string.byte(k, 2) == 95) then
            local t = type(v)
            if t ~= 'function' and t ~= 'thread' and t ~= 'userdata' then properties[k] = v end
          end
        end
        local visible = rawget(control, '_visible')
        if visible ~= nil and not visible then properties.show = false end
        local parent = rawget(control, 'parent')
        batch[#batch + 1] = {
          type = control.type, id = tostring(control.id),
          parent = parent and tostring(parent.id) or '', properties = properties,
        }
        made[#made + 1] = control
      end
    end
    host.hand_over(batch)
    for i = 1, #made do
      local control = made[i]
      map[control.id] = control
      local counts = rawget(control, 'event_subscribe')
      if counts then
        for _, name in ipairs(sorted_keys(counts)) do host.subscribe(tostring(control.id), name) end
      end
    end
    for i = 1, #made do
      local control = made[i]
      local tasks = rawget(control, '__on_created')
      if not rawget(control, 'removed') and tasks then
        for j = 1, #tasks do tasks[j](control) end
      end
    end
  end

  function peer.remove(control)
    local list = control.parent.child
    for i = #list, 1, -1 do
      if list[i] == control then
        table.remove(list, i)
        break
      end
    end
    local stack = {control}
    while #stack > 0 do
      local c = table.remove(stack)
      c.removed = true
      map[c.id], id_map[c.id] = nil, nil
      for _, child in ipairs(c.child) do stack[#stack + 1] = child end
      c.child = {}
    end
  end

  return peer
end

-- What differs between the record trees at `native` and `plain`, walked
-- alike: each record's fields but ids and the links of the tree, and the
-- links by position. Nil when none does.
function M.differs(native, plain)
  local function same(a, b, path)
    if type(a) ~= 'table' or type(b) ~= 'table' then
      if a ~= b then return path .. ': ' .. tostring(a) .. ' against ' .. tostring(b) end
      return nil
    end
    -- A table key (the editor metadata's own key) stands for any table key.
    for k, v in next, a do
      local other = b[k]
      if type(k) == 'table' then
        for key, value in next, b do
          if type(key) == 'table' then other = value end
        end
      end
      local why = same(v, other, path .. '.' .. tostring(k))
      if why then return why end
    end
    for k in next, b do
      if type(k) ~= 'table' and a[k] == nil then return path .. '.' .. tostring(k) .. ' only in the plain record' end
    end
    return nil
  end
  local skip = {id = true, parent = true, child = true}
  local pairs_of = {{native, plain}}
  while #pairs_of > 0 do
    local a, b = table.unpack(table.remove(pairs_of))
    for k, v in next, a do
      if not skip[k] then
        local why = same(v, rawget(b, k), tostring(a.id) .. '.' .. tostring(k))
        if why then return why end
      end
    end
    for k in next, b do
      if not skip[k] and rawget(a, k) == nil then return tostring(a.id) .. '.' .. tostring(k) .. ' only in the plain record' end
    end
    if getmetatable(a) ~= getmetatable(b) then return tostring(a.id) .. ': another metatable' end
    if #a.child ~= #b.child then return tostring(a.id) .. ': ' .. #a.child .. ' children against ' .. #b.child end
    for i = 1, #a.child do pairs_of[#pairs_of + 1] = {a.child[i], b.child[i]} end
  end
  return nil
end

-- The benchmark's rounds: bench(base, host, types, common, trees) -> the steps
-- the benchmark times, each way's create, tick and removal of the mixed
-- tree of n controls, and `check`, what differs between the records each
-- way makes of a small tree (nil when nothing does).
function M.bench(base, host, types, common, trees)
  local ui, game_events = base.ui, game_events
  local probe = ui.create(ui.panel({}))
  local peer = M.new(host, types, common, getmetatable(probe))
  probe:remove()
  local steps, template, root = {}, nil, nil
  function steps.check()
    local tree = trees.mixed(ui, 20)
    local native = ui.create(tree)
    game_events.on_ui_tick(16)
    local plain = peer.create(tree)
    peer.tick()
    local why = M.differs(native, plain)
    native:remove()
    peer.remove(plain)
    return why
  end
  function steps.make_template(n) template = trees.mixed(ui, n) end
  function steps.native_create() root = ui.create(template) end
  function steps.native_tick() game_events.on_ui_tick(16) end
  function steps.native_remove() root:remove() root = nil collectgarbage() end
  function steps.plain_create() root = peer.create(template) end
  function steps.plain_tick() peer.tick() end
  function steps.plain_remove() peer.remove(root) root = nil collectgarbage() end
  return steps
end

return M
