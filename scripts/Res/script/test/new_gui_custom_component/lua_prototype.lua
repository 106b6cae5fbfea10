-- Sketches: objects and classes as prototype chains, data definitions
-- composed by functions, prototypes pushed in front of a control's chain,
-- and a thin class over the host's native control classes.
local tp = require 'Res/script/common/base/gui/table_prototype'
local ui_element = require 'Res/script/common/base/gui/cxx_component/ui_element'
local ui = base.ui

local prototype = tp.prototype

-- Plain objects and classes.
local _, _, _ = prototype:__new(), prototype:__new(), prototype:__new()
local class_1, _, _ = prototype:__new(), prototype:__new(), prototype:__new()

function class_1:foo()
    print('class_1:foo')
end
function class_1:work()
    print('class_1:work')
end
function class_1:bar()
    print('class_1:bar')
    self:work()
end
function class_1.data()
    return {b = 2}
end

local class_1_1 = class_1:__new(class_1.data())
function class_1_1:foo()
    print('class_1_1:foo')
end
function class_1_1:work()
    print('class_1_1:work')
end
function class_1_1.data()
    return {a = 1}
end

local obj_1 = class_1_1:__new(class_1_1.data())
local obj_2 = class_1_1:__new(class_1_1.data())
obj_1:foo()
obj_1:bar()
obj_1:work()
obj_1.a, obj_1.b = 11, 12
obj_2.a, obj_2.b = 123, 321

-- Data definitions composed by functions.
data_inherit = tp.data_inherit

local function data_ab(t)
    t.a, t.b = 0, 0
    return t
end
local function data_cd(t)
    t.c, t.d = 0, 0
    return t
end
local function data_de(t)
    t.d, t.e = 123, 0
    return t
end
local data_abcd = data_inherit(data_ab, data_cd)
local data_abcde = data_inherit(data_abcd, data_de)
local _ = class_1:__new(data_abcde({}))
local _ = class_1:__new(data_abcd({}))
class_1.foo({})

-- Prototypes pushed in front of a control's chain.
local inherit = tp.prototype_chain_push_front

local ctrl = ui.create(ui.panel {
    name = 'asdfasdf',
    layout = {position = {1, 2}, width = 100, height = 100},
    on_click = function()
        print('asdasfd')
    end,
    bind = {event = {on_click = 'on_mouse_up'}},
})

local component_base = {prop = {asdf = 0, asdfasdf = {x = 0, y = 1}}}
function component_base:foo()
    self.asdfa = ''
    self:bar()
end
function component_base:bar()
    print('component_base bar')
end
inherit(ctrl, component_base)
ctrl:foo()

local component = {}
function component:bar()
    print('component bar')
end
inherit(ctrl, component)
ctrl:foo()

ctrl.color = '#ff0000'
local _ = ctrl.asdf
ctrl.asdf = 123

-- A thin class over the host's native control classes.
local panel_lib = ui_element.panel.lib
local control_lib = getmetatable(panel_lib)
control_lib.__index = control_lib

local native_id = 0

local function native_member(lib, object, key)
    local member = lib[key]
    if member ~= nil then return member end
    local getter = type(key) == 'string' and lib['get_' .. key]
    if getter then return getter(object) end
end

function cxx_component(type_name, lib)
    local class = {
        type_name = type_name,
        name = 'cxx_component::' .. type_name,
        lib = lib,
        prop = {},
        method = {},
    }
    local instance_meta = {
        __index = function(self, key)
            return native_member(lib, rawget(self, 0), key)
        end,
        __newindex = function(self, key, value)
            local setter = type(key) == 'string' and lib['set_' .. key]
            if setter then setter(rawget(self, 0), value) end
        end,
    }
    function class:new(name, parent)
        native_id = native_id + 1
        local object = lib.new(native_id, name or '', type_name, parent or 'main')
        return setmetatable({[0] = object}, instance_meta)
    end
    return setmetatable(class, {
        __call = function(self, template)
            template.__type = self.name
            return template
        end,
    })
end

local panel = cxx_component('panel', panel_lib)
local _ = panel:new()
local _ = panel {panel {}}
