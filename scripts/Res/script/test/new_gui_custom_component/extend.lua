-- A component built on another: init order, props served by the base, and
-- a bind interface per creation.
local com = require 'Res/script/common/base/gui/component'
local ui = base.ui

local A = com {
    ui.panel {
        bind = {color = 'aaa'},
        on_click = com.bind.on_click,
    },
    prop = {
        on_click = function()
            print('ccccacc')
        end,
        v = 100,
    },
    method = {
        init = function(self)
            self.bind.aaa = '#00ff00'
            self.on_click = function()
                print('asdfasfd')
            end
            self.v = 123
        end,
        foo = function(self)
            self.bind.aaa = '#110000'
        end,
        bar = function(self)
            self.bind.aaa = '#002200'
        end,
    },
}

local B = com {
    A {
        ui.panel {bind = {color = 'aaa'}},
    },
    method = {
        init = function(self)
            self.bind.aaa = '#0000ff'
            check(self.v == 123)
            self.v = 222
        end,
        foo = function(self)
            self.bind.aaa = '#220000'
        end,
    },
}

local b = B {}:new()
b.bind.aaa = '#000000'
b:foo()
b:bar()
