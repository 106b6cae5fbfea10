-- A frame sheet that loops frames 5 to 7 from 2000 ms to 5000 ms and turns
-- without end.
local ui = base.ui
local host = require 'host'

local root, bind = ui.create(ui.sprites({
    image = 'sprites/monster.png', frame_count = 10, row_frame_count = 10, interval = 500,
    sprite_size = {190, 240}, start_frame = 5, end_frame = 7, loop = true, rotate = 0,
    layout = {width = 500, height = 500},
    bind = {playing = 'playing', rotate = 'rotate'},
}), 'test')
log.info(root.id)
host.set_resolution(800, 600)

base.wait(2000, function() bind.playing = true end)
base.wait(5000, function() bind.playing = false end)
base.loop(30, function() bind.rotate = bind.rotate + 0.5 end)
