-- A skill tooltip that follows the mouse; its description changes every
-- second and its height follows the text.
local host = require 'host'

local descriptions = {
    '造成<#ff0000:$damage$:>点伤害，并使目标<#00ff00ff:减速:>2秒。',
    '召唤一道闪电，对$count$个目标造成<#ffff00:$damage$:>点伤害。\n冷却时间：$cd$秒',
    '被动：每次攻击回复<#00ffff:$heal$:>点生命值。\n主动：在$time$秒内移动速度提高<#ff00ff:30%:>，期间免疫控制效果。',
}

host.add_control('', json.encode({
    id = 'container', type = 'panel', layout = {position = {0, 0}},
    children = {
        {id = '技能描述', type = 'panel', color = 'rgba(255,34,34,0.75)', z_index = 11,
         layout = {width = 200, height = -1, direction = 'col', relative = {20, 0}},
         children = {
             {id = '标题面板', type = 'panel', color = 'rgba(0, 255, 0, 1)',
              layout = {height = 50, grow_width = 1, direction = 'row'},
              children = {
                  {id = '图标', type = 'label', image = 'image/hero/portrait/1.png',
                   layout = {grow_height = 1, ratio = {1, 1}, margin = 2}},
                  {id = '名称', type = 'label', text = '雷霆一击',
                   font = {bold = true, color = 'rgb(255, 255, 255)', size = 20}},
              }},
             {id = '描述', type = 'label', text = '',
              layout = {grow_width = 1, height = -1, margin = 3},
              font = {align = 'left', vertical_align = 'top'}},
         }},
    },
}))

local sum = 0
local next_text = 1
game_events = {
    on_update = function(seconds)
        local x, y = host.mouse_position()
        host.set_layout('container', json.encode({position = {x, y}}))
        sum = sum + seconds
        if sum >= 1 then
            host.set_text('描述', descriptions[next_text])
            next_text = next_text % #descriptions + 1
            sum = 0
        end
    end,
}
