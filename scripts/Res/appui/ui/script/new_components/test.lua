-- "Test": the library's icon as a declarative component whose colour,
-- secondary colour, icon, size and visibility are props, with the editor
-- metadata that tells the editor's property panel to hide the width and
-- height fields and how to edit the colour and the size.
local com = require 'Res/script/common/base/gui/component'
local kSelf = require('Res/script/common/base/gui/metadata').kSelf
local themes = require 'Res/appui/ui/script/theme/themes'
local icon = require 'Res/appui/ui/script/components/basic/icon'

-- The defaults follow the theme current when the module loads.
local theme = themes.get_current_theme()
local defaults = {
    {'color', theme.icon_color_primary},
    {'color_secondary', theme.icon_color_secondary},
    {'icon', 'unit'},
    {'size', 'medium'},
    {'show', true},
}

return com 'Test' {
    icon {
        bind = {
            color = 'color',
            color_secondary = 'color_secondary',
            icon = 'icon',
            size = 'size',
            show = 'show',
        },
    },
    prop = {
        color = com.legacy_bind_prop('color'),
        color_secondary = com.legacy_bind_prop('color_secondary'),
        icon = com.legacy_bind_prop('icon'),
        size = com.legacy_bind_prop('size'),
        show = com.legacy_bind_prop('show'),
    },
    __metadata = {
        builtin_prop = {['layout.size'] = 'hide'},
        editable_prop = {
            {color = {[kSelf] = {
                category = 'icon',
                text = '颜色',
                advance = false,
                type = 'input',
                input_type = 'string',
                placeholder = '请输入',
            }}},
            {size = {[kSelf] = {
                category = 'icon',
                text = '大小',
                advance = false,
                type = 'select',
                options = {
                    {text = '小', value = 'mini'},
                    {text = '中', value = 'medium'},
                    {text = '大', value = 'large'},
                },
            }}},
        },
    },
    method = {
        init = function(self, template)
            template = template or {}
            for _, entry in ipairs(defaults) do
                local name, default = entry[1], entry[2]
                local given = template[name]
                if given == nil then given = default end
                self[name] = given
            end
        end,
    },
}
