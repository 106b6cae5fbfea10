-- A row list that creates the templates of its config and moves them under
-- its root control: a row of three coloured panels.
local com = require 'Res/script/common/base/gui/component'
local cu = require 'Res/script/common/base/gui/control_util'
local ui = base.ui

local RowList = com 'RowList' {
    ui.panel {layout = {direction = 'row', row_content = 'start'}},
    prop = {
        -- entries of template, name, data
        config = {
            {ui.panel {}, 'Sample', {data = 123}},
        },
    },
    method = {
        init = function(self)
            for _, entry in ipairs(self.config) do
                local ctrl = ui.create(entry[1])
                cu.move_to_new_parent(ctrl, self.ui)
            end
        end,
    },
}

local MyListItem = com 'MyListItem' {
    ui.panel {layout = {width = 100, height = 100}, color = com.bind.color},
}

local MyRowList = com {
    RowList {
        config = {
            {MyListItem {color = '#ff0000'}, 'afasdf', {data = 312}},
            {MyListItem {color = '#00ff00'}, 'afasdf', {data = 312}},
            {MyListItem {color = '#0000ff'}, 'afasdf', {data = 312}},
        },
    },
}

MyRowList:new()
