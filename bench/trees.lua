-- The creation benchmarks' trees, for any `ui` that makes built-in
-- templates (`base.ui`):
--   mixed(ui, n): a panel of n controls cycling through ten built-in types,
--     each with a layout and some of its own properties;
--   panels(ui, n): a panel of n panels.
local M = {}

local function makers(ui)
  return {
    function() return ui.button({hover_image = 'h.png', image = 'b.png'}) end,
    function() return ui.label({text = 'text', font = {size = 16, color = '#FFFFFF'}}) end,
    function() return ui.panel({color = 'rgba(0, 0, 0, 0.5)', enable_scroll = true}) end,
    function() return ui.input({text = '', password_mask = false}) end,
    function() return ui.progress({progress = 0.5, progress_type = 1}) end,
    function() return ui.sprites({frame_count = 8, interval = 50}) end,
    function() return ui.canvas({}) end,
    function() return ui.spine({resource = 'r', loop = true}) end,
    function() return ui.particle({effect = 'e', play = true}) end,
    function() return ui.window({title_name = 'w', fixed = true}) end,
  }
end

function M.mixed(ui, n)
  local make = makers(ui)
  local t = {layout = {grow_width = 1, grow_height = 1}}
  for i = 1, n do
    local c = make[(i - 1) % #make + 1]()
    c.layout = {width = 10, height = 10}
    t[i] = c
  end
  return ui.panel(t)
end

function M.panels(ui, n)
  local t = {layout = {grow_width = 1, grow_height = 1}}
  for i = 1, n do t[i] = ui.panel({layout = {width = 10, height = 10}}) end
  return ui.panel(t)
end

return M
