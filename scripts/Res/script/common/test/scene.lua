-- A paused model view, created two seconds after load.
local ui = base.ui

base.wait(2000, function()
    ui.create(ui.scene({
        show = true, layout = {grow_width = 1, grow_height = 1},
        model = {name = 'model/hero/hero_1', facing = 0, position = {0, 0, 0}, pause = true,
                 anim = 'Idle', anim_time = 0.1},
    }), '测试')
end)
