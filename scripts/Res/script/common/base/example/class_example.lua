-- Classes and inheritance, checking themselves.
local check = require('base.example.check').check

local examples = {}

function examples.class_example1()
    local Base = class('test_base_class')
    function Base:xxx(s) return 'base:' .. s end
    function Base:yyy(s) return 'base:' .. s end
    local Sub = class('test_sub_class', Base)
    function Sub:ctor(s) self.sub_s = s end
    function Sub:xxx(s) return 'sub:(' .. self.sub_s .. '):' .. s end

    local instance = Sub.new('hello world')
    check(instance:xxx('xxx') == 'sub:(hello world):xxx', 'class_example1: the own method')
    check(instance:yyy('yyy') == 'base:yyy', 'class_example1: the inherited method')
    check(type(instance.__supper_map) == 'table' and instance.__supper_map[Sub] ~= nil,
        'class_example1: the ancestor set holds the class')
    check(instance_of(instance, Sub) == true, 'class_example1: an instance of its class')
    check(instance_of(instance, Base) == true, 'class_example1: an instance of the base class')
    check(instance_of({}, Sub) == false, 'class_example1: a plain table is no instance')
end

return examples
