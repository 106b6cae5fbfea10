-- A picture whose sides are not powers of two, by address through the
-- image download cache.
local ui = base.ui
local host = require 'host'

ui.create(ui.panel({
    image = host.picture_host() .. '/npot/300x200.png', layout = {width = 500, height = 500},
    bind = {image = 'image'},
}))
