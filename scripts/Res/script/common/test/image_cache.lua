-- Pictures by address through the image download cache: three at 1000 ms,
-- then four in reversed order, the last two the same picture.
local ui = base.ui
local host = require 'host'

local at = host.picture_host()
local heads = {at .. '/avatar/1/132', at .. '/avatar/2/132', at .. '/avatar/3/132'}

local _, bind = ui.create(ui.panel({
    layout = {width = 500, height = 500, direction = 'col'},
    array = 0, bind = {array = 'array'},
    ui.label({layout = {width = 100, height = 100, margin = 5}, bind = {image = 'head'}}),
}), 'list')

base.wait(1000, function()
    bind.array = 3
    for i = 1, 3 do bind.head[i] = heads[i] end
end)
base.wait(2000, function()
    bind.array = 4
    local list = {heads[3], heads[2], heads[1]}
    list[4] = list[3]
    for i = 4, 1, -1 do bind.head[i] = list[i] end
end)
