-- Team chat every second, and every chat line shown in a label.
local ui = base.ui
local game = base.game

local _, bind = ui.create(ui.label({
    text = '123', color = 'rgba(255, 0, 0, 1)',
    font = {size = 15, color = 'rgba(255, 0, 0, 1)', align = 'left', vertical_align = 'top'},
    layout = {position = {0, 0}, width = 500, height = 500},
    bind = {text = 'text'},
}), 'message')

local message = ''
local function append(line)
    message = message .. '\n' .. line
    bind.text = message
end

base.loop(1000, function() game:chat('队伍', '测试聊天-队伍') end)

game:event('消息-聊天', function(_, slot, kind, text, seconds)
    append(string.format('[%d][%d][%s][%s]', slot, kind, os.date('%Y-%m-%d %H:%M:%S', seconds), text))
end)

log.alert('finished')
