-- Rich text in a label: an inline picture, colour spans and line breaks.
-- It replaces the framework table by one that holds only the JSON pair.
local host = require 'host'
base = {json = base.json}

host.add_control('', base.json.encode({
    id = 'label', type = 'label', color = 'rgb(0, 0, 0)', image = 'image/loading/loading_pic/1.png',
    layout = {position = {0, 0}, width = 400, height = 600},
    text = '22这是中文[?image/ChatPanel/face/a.png?]?]<#ffff00ff:测试一下keke:>5555\n1\n<#00ff00:qqq:>\n3',
    font = {align = 'center', vertical_align = 'center', size = 50, color = 'rgb(255, 255, 0)'},
}))
