-- Script classes: single inheritance, bases by class, by name and by host
-- constructor, membership tests and redefinition.
local t = require 'testing'
require 'Res/script/common/base/class'

local Animal = class('Animal')
function Animal:ctor(name) self.name = name end
function Animal:speak() return 'noise' end
function Animal:describe() return self.name .. ' makes ' .. self:speak() end

local Dog = class('Dog', Animal)
function Dog:ctor(name, breed)
    Dog.super.ctor(self, name)
    self.breed = breed
end
function Dog:speak() return 'woof' end

t.case('a derived class uses its own ctor and overrides, and finds the rest in its base', function()
    local d = Dog.new('rex', 'collie')
    t.eq({d.name, d.breed, d:speak(), d:describe()}, {'rex', 'collie', 'woof', 'rex makes woof'})
    t.eq({Dog.super == Animal, d.class == Dog, Dog:class_name(), Dog.__cname, Dog.__ctype},
        {true, true, 'Dog', 'Dog', 2})
    local a = Animal.new('cat')
    t.eq(a:describe(), 'cat makes noise')
end)

t.case('a class without base has an empty constructor', function()
    local Plain = class('Plain')
    local p = Plain.new(1, 2)
    t.eq({type(Plain.ctor), p.class == Plain, Plain.super}, {'function', true, nil})
end)

t.case('instance_of by class and by name, for instances, classes and other values', function()
    local d = Dog.new('rex')
    local cases = {
        {d, Dog, true}, {d, Animal, true}, {d, 'Dog', true}, {d, 'Animal', true},
        {Animal.new('a'), Dog, false}, {Animal.new('a'), 'Dog', false},
        {Dog, Animal, true}, {Dog, 'Dog', true}, {Animal, Dog, false},
        {{}, Dog, false}, {'text', 'Dog', false}, {nil, Dog, false}, {d, 'NoSuchClass', false},
    }
    for i, c in ipairs(cases) do t.eq(instance_of(c[1], c[2]), c[3], 'case ' .. i) end
end)

t.case('a base given by name is the class most recently defined under it', function()
    local Puppy = class('Puppy', 'Dog')
    t.eq({Puppy.super == Dog, Puppy.new('p'):speak(), instance_of(Puppy.new('p'), 'Animal')},
        {true, 'woof', true})
    t.raises(function() class('Orphan', 'Nobody') end, 'cannot found super[Nobody] by string')
end)

t.case('redefining a name warns, prints and rebinds the name; old users keep the old class', function()
    local First = class('Twice')
    function First:which() return 1 end
    local OldChild = class('OldChild', 'Twice')
    local Second
    t.eq(t.lines_since(function() Second = class('Twice') end),
        {{level = 'warn', text = 'redefine class:Twice'},
         {level = 'print', text = 'redefine class:Twice'}})
    function Second:which() return 2 end
    t.eq({OldChild.new():which(), class('NewChild', 'Twice').new():which()}, {1, 2})
    t.eq({instance_of(First.new(), 'Twice'), instance_of(Second.new(), 'Twice')}, {false, true})
end)

t.case('values that are no class, name or function count as no base', function()
    local C = class('NumberBase', 42)
    t.eq({C.super, C.__ctype}, {nil, 2})
end)

t.case('host-object classes make their objects through the host constructor', function()
    local made = {}
    local function create(a, b)
        local object = {from_host = a + b}
        made[#made + 1] = object
        return object
    end
    local Native = class('Native', create)
    function Native:ctor(a, b) self.sum = a + b + self.from_host end
    function Native:get() return self.sum end
    local o = Native.new(1, 2)
    t.eq({o == made[1], o.class == Native, o:get(), Native.__ctype, Native.__cname},
        {true, true, 6, 1, 'Native'})
    t.eq({instance_of(o, Native), instance_of(o, 'Native')}, {true, true})

    local Derived = class('NativeDerived', Native)
    function Derived:get() return -self.sum end
    local d = Derived.new(2, 3)
    t.eq({d == made[2], d.class == Derived, d:get(), Derived.super == Native, Derived.__ctype},
        {true, true, -10, true, 1})
    t.eq({instance_of(d, Native), instance_of(d, 'NativeDerived'), instance_of(o, Derived)},
        {true, true, false})
end)

t.case('constructors may suspend the coroutine that makes the instance', function()
    local Slow = class('Slow')
    function Slow:ctor(x)
        self.before = x
        self.after = coroutine.yield('waiting')
    end
    local HostSlow = class('HostSlow', function(x) return {x = x} end)
    function HostSlow:ctor() self.after = coroutine.yield('host waiting') end
    for _, C in ipairs({Slow, HostSlow}) do
        local co = coroutine.create(function() return C.new(7) end)
        local _, first = coroutine.resume(co)
        t.truthy(first:find('waiting'), 'suspended inside the constructor')
        local ok, instance = coroutine.resume(co, 'resumed')
        t.eq({ok, instance.after, instance.class == C}, {true, 'resumed', true})
    end
end)

t.case('the second class module changes nothing once class exists', function()
    local before = class
    require 'Res/script/common/class'
    t.eq({class == before, base.class == before, base.instance_of == instance_of}, {true, true, true})
end)

t.done()
