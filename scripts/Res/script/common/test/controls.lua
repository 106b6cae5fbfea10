-- A demonstration scene: a small control tree laid out by the host, to look
-- at with `client --arg test=controls --dump-controls tree.json`.
local ui = base.ui

local panel = ui.template(function(t)
    return ui.view({type = 'panel', id = t.id})
end, 'demo_panel')

ui.create(panel({
    id = 'bar',
    layout = {grow_width = 1, height = 80, direction = 'row', row_content = 'space_between', padding = 10},
    panel({id = 'left', layout = {width = 200, grow_height = 1}}),
    panel({id = 'right', layout = {width = 120, height = 40, col_self = 'center'}}),
}))
-- The UI tick hands the waiting controls to the host.
game_events.on_ui_tick(16)
log.info('scene controls: a bar with two panels')
