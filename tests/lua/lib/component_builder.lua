-- A stand-in for the host's building of components over its native control
-- classes. `define` numbers the templates below a definition's root depth
-- first and gives each tag the indices of its parts; `create` makes the
-- root control and one control per part through the parts' native classes,
-- each under its parent, and records them in `created`.
local ui_element = require 'Res/script/common/base/gui/cxx_component/ui_element'

local builder = {created = {}}

local definitions = {}
local next_id = 0

local function native_new(lib, type_name, name, parent)
    next_id = next_id + 1
    return lib.new(next_id, name or '', type_name, parent), next_id
end

function builder.define(type_name, definition)
    local root = definition[1]
    local parts, map = {}, {}
    local stack = {}
    for i = #root, 1, -1 do stack[#stack + 1] = {root[i], 0} end
    while #stack > 0 do
        local template, parent = table.unpack(table.remove(stack))
        parts[#parts + 1] = {template = template, parent = parent}
        local index = #parts
        for _, tag in ipairs(template.__tags or {}) do
            map[tag] = map[tag] or {}
            table.insert(map[tag], index)
        end
        for i = #template, 1, -1 do stack[#stack + 1] = {template[i], index} end
    end
    definitions[type_name] = {root = root, parts = parts}
    return map
end

function builder.create(type_name)
    local definition = definitions[type_name]
    if not definition then
        local object = native_new(ui_element.panel.lib, type_name, '', 'main')
        builder.created[#builder.created + 1] = {type_name = type_name, root = object}
        return object
    end
    local root_class = definition.root.__class
    local made, ids = {}, {}
    local root_id
    made[0], root_id = native_new(root_class.root_lib, root_class.type_name, definition.root.name, 'main')
    for i, part in ipairs(definition.parts) do
        local class = part.template.__class
        local parent = part.parent == 0 and root_id or ids[part.parent]
        made[i], ids[i] = native_new(class.root_lib, class.type_name, part.template.name, parent)
    end
    builder.created[#builder.created + 1] = {type_name = type_name, root = made[0], parts = made}
    return made
end

return builder
