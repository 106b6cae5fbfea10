-- Two skeleton animations, each chosen from a select above it.
include 'Res/script/common/base/p_ui/select'
local ui = base.ui
local p_ui = base.p_ui

local function column(options, resource, on_select, animation)
    return ui.panel({
        layout = {grow_width = 1, grow_height = 1, direction = 'col', margin = 5},
        p_ui.select({
            selected = 'walk', options = options, z_index = 999, layout = {grow_width = 1, grow_height = 0.1},
            bind = {on_selected_changed = on_select},
        }),
        ui.spine({
            resource = resource, loop = true, animation = 'walk', layout = {grow_width = 1, grow_height = 1},
            bind = {animation = animation},
        }),
    })
end

local _, bind = ui.create(ui.panel({
    layout = {width = 1000, height = 500, direction = 'row'},
    column({'idle', 'hit', 'death', 'jump', 'run', 'shoot', 'walk'}, 'test/spine/spineboy', 'on_select_anim1', 'animation1'),
    column({'gun-grab', 'gun-holster', 'roar', 'jump', 'walk'}, 'test/spine/raptor', 'on_select_anim2', 'animation2'),
}))

bind.on_select_anim1 = function(_, new) bind.animation1 = new end
bind.on_select_anim2 = function(_, new) bind.animation2 = new end
