-- Sketch: a second-generation component class over components the host
-- builds. A class over a native control class reads and writes the host's
-- properties; a class built on another asks the host for its part map, and
-- each creation gets the host's root and part controls.
local ui_element = require 'Res/script/common/base/gui/cxx_component/ui_element'
-- The host's building of components: define(type name, definition) gives
-- the part map (tag to part indices); create(type name) gives the root
-- control and the part controls. Parts are the templates below the root,
-- depth first.
local host = require 'component_builder'

local function chained(own, fallback)
    return setmetatable(own or {}, {__index = fallback})
end

-- The classes of the parts below a root template, in part order.
local function part_classes(root)
    local classes, stack = {}, {}
    for i = #root, 1, -1 do stack[#stack + 1] = root[i] end
    while #stack > 0 do
        local template = table.remove(stack)
        classes[#classes + 1] = template.__class
        for i = #template, 1, -1 do stack[#stack + 1] = template[i] end
    end
    return classes
end

local class_ops = {}
local class_meta = {__index = class_ops}

local function split_tags(text)
    local tags = {}
    for tag in text:gmatch('[^,]+') do tags[#tags + 1] = tag end
    return tags
end

local function mark(class, template, tags)
    template.__class = class
    template.__tags = tags
    return template
end

-- class(template) marks it; class('A,B') gives a function that marks the
-- template it is given with those tags (a nested tagged template keeps its
-- own).
function class_meta.__call(class, value)
    if type(value) == 'string' then
        local tags = split_tags(value)
        return function(template)
            return mark(class, template, tags)
        end
    end
    return mark(class, value, {})
end

-- An instance over the native control `object`.
local function wrap(class, object, parts)
    local instance = {__class = class, __parts = parts or {}, [0] = object}
    local lib = class.root_lib
    instance.builtin_method = class.builtin_method
    instance.builtin_prop = setmetatable({}, {
        __index = function(_, key)
            local getter = type(key) == 'string' and lib['get_' .. key]
            if getter then return getter(object) end
            return class.builtin_prop[key]
        end,
        __newindex = function(own, key, value)
            local setter = type(key) == 'string' and lib['set_' .. key]
            if setter then
                setter(object, value)
            else
                rawset(own, key, value)
            end
        end,
    })
    instance.method = class.method
    instance.prop = chained({}, class.prop)
    local over_native = class.base == nil
    return setmetatable(instance, {
        __index = function(self, key)
            local value = self.builtin_prop[key]
            if value ~= nil then return value end
            value = self.builtin_method[key]
            if value ~= nil or over_native then return value end
            value = self.prop[key]
            if value ~= nil then return value end
            return self.method[key]
        end,
        __newindex = function(self, key, value)
            self.builtin_prop[key] = value
            if not over_native then self.prop[key] = value end
        end,
    })
end

function class_ops:new()
    local made = host.create(self.type_name)
    if type(made) ~= 'table' then return wrap(self, made) end
    local parts = {}
    local classes = self.__part_classes or {}
    for i = 1, #made do
        parts[i] = wrap(classes[i], made[i])
    end
    return wrap(self, made[0], parts)
end

function class_ops:callback(instance, fn)
    return function(...)
        return fn(instance, ...)
    end
end

local instance_methods = {}

function instance_methods.get_parts(self, which)
    local parts = rawget(self, '__parts')
    if type(which) == 'number' then return {parts[which]} end
    local list = {}
    for _, index in ipairs(self.__class.part_tag_to_part_indices[which] or {}) do
        list[#list + 1] = parts[index]
    end
    return list
end

function instance_methods.get_part(self, which)
    return instance_methods.get_parts(self, which)[1]
end

local function component_v2(type_name)
    return function(definition)
        local class = {type_name = type_name}
        local root = definition[1]
        if definition.lib then
            class.method = chained(definition.method, instance_methods)
            class.prop = definition.prop or {}
            class.builtin_method = definition.lib
            class.builtin_prop = {}
            class.root_lib = definition.lib
        else
            local base = root.__class
            class.base = base
            class.method = chained(definition.method, base.method)
            class.prop = chained(definition.prop, base.prop)
            class.builtin_method = base.builtin_method
            class.builtin_prop = base.builtin_prop
            class.root_lib = base.root_lib
            class.part_tag_to_part_indices = host.define(type_name, definition)
            class.__part_classes = part_classes(root)
        end
        return setmetatable(class, class_meta)
    end
end

local panel_lib = ui_element.panel.lib
panel_lib.__index = panel_lib

local panel = component_v2 'panel' {lib = panel_lib, prop = {color = '#000000'}}

local Com1 = component_v2 'Com1' {
    panel {
        panel 'A,Panel' {name = 'a1'},
        panel 'B,Panel' {},
    },
}

local com1 = Com1:new()
local _ = com1:get_parts('A')
local _ = com1.color
com1.color = 100
com1.undeclared = 'set'
local _ = com1.undeclared
com1.layout = {}

return component_v2
