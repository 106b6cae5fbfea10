-- A model view with a particle effect.
local ui = base.ui

ui.create(ui.scene({
    show = true, layout = {grow_width = 1, grow_height = 1},
    model = {name = 'model/hero/hero_1', facing = 0, position = {0, 0, 0}, scale = 0.5},
    particle = {name = 'effect/fire'},
    bind = {model = {name = 'name', facing = 'facing'}},
}), '测试')
