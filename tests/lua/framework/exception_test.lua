-- Exceptions: conversion, rethrowing, the chain's text and the handlers.
local t = require 'testing'
local exception = require 'Res/script/common/base/exception'

local plus, minus = string.rep('+', 50), string.rep('-', 50)

local function block(class_name, message, traceback)
    return plus .. '\n' .. class_name .. ': ' .. message .. '\n' .. (traceback or '') .. '\n' .. minus
end

local function caught(f, ...)
    local ok, err = pcall(f, ...)
    assert(not ok, 'expected an error')
    return err
end

t.case('the module, the globals and base share the same values', function()
    t.eq({exception.Exception == Exception, exception.to_exception == to_exception,
          exception.throw == throw, base.Exception == Exception,
          base.to_exception == to_exception, base.throw == throw,
          type(get_default_exception_handler), type(set_default_exception_handler),
          Exception.__cname, Exception.is_exception, instance_of(Exception, 'Exception')},
        {true, true, true, true, true, true, 'function', 'function', 'Exception', true, true})
end)

t.case('to_exception keeps exceptions and wraps every other value', function()
    local e = Exception.new('m')
    t.eq(to_exception(e) == e, true)
    local marked = {is_exception = true}
    t.eq(to_exception(marked) == marked, true)
    for _, value in ipairs({'text', 42, false, {plain = true}}) do
        local made = to_exception(value)
        t.eq({made.msg == value, made.class == Exception, type(made.traceback)},
            {true, true, 'string'}, tostring(value))
    end
    t.eq(to_exception(nil).msg, nil)
end)

t.case('the traceback leaves out the making functions and their caller', function()
    function exc_maker() local e = to_exception('x') return e end
    function exc_caller() local e = exc_maker() return e end
    local e = exc_caller()
    local first = e.traceback:match('^stack traceback:\n\t([^\n]*)')
    t.truthy(first:find('exc_caller'), first)
    t.eq(e.traceback:find('exc_maker'), nil)
    t.eq(Exception:make('made').traceback:find('in function \'to_exception\''), nil)
    local skipped = Exception:_make(0, 'm').traceback:match('^stack traceback:\n\t([^\n]*)')
    t.truthy(skipped:find('exception_test.lua'), skipped)
    for _, count in ipairs({math.maxinteger, (1 << 31) - 1, 1 << 40}) do
        t.eq(Exception:_make(count, 'm').traceback, 'stack traceback:', 'skipping ' .. count)
    end
end)

t.case('the text of an exception is one block per link, oldest first', function()
    local e = Exception.new('only')
    t.eq(tostring(e), block('Exception', 'only'))
    t.eq(e:to_string(), block('Exception', 'only'))
    t.eq(tostring(Exception.new()), block('Exception', 'nil'))

    local first = Exception:make('first')
    local wrapper = caught(throw, first)
    t.eq({wrapper.msg, wrapper.previous_exception == first, wrapper.class == Exception},
        {'rethrow exception', true, true})
    t.eq(tostring(wrapper), block('Exception', 'first', first.traceback) .. '\n' ..
        block('Exception', 'rethrow exception', wrapper.traceback))
    local _, blocks = tostring(wrapper):gsub(plus, '')
    t.eq(blocks, 2)
    t.eq(wrapper:_to_string_to_t({'head'}), {'head', block('Exception', 'first', first.traceback),
        block('Exception', 'rethrow exception', wrapper.traceback)})
end)

t.case('the text is cached until set_previous_exception', function()
    local e = Exception.new('cached')
    local before = tostring(e)
    e.msg = 'changed'
    t.eq(tostring(e), before)
    e:set_previous_exception(Exception.new('older'))
    t.eq(tostring(e), block('Exception', 'older') .. '\n' .. block('Exception', 'changed'))
    e:set_traceback('tb')
    t.eq(e.traceback, 'tb')
end)

t.case('a wrapper answers for the fields of the exception it wraps', function()
    local first = Exception.new('first')
    first.code = 7
    first.flag = false
    local wrapper = caught(throw, first)
    t.eq({wrapper.code, wrapper.msg, wrapper.previous_exception.code}, {7, 'rethrow exception', 7})
    local outer = caught(throw, wrapper)
    t.eq({outer.code, outer.previous_exception == wrapper}, {7, true})
end)

t.case('derived classes: own name, no text conversion unless defined, named blocks', function()
    local NetError = class('NetError', Exception)
    local e = NetError:make('lost')
    t.eq({e:to_string(), tostring(e):find('^table:') ~= nil, e.is_exception, instance_of(e, Exception)},
        {'NetError', true, true, true})
    t.eq(to_exception(e) == e, true)
    local wrapper = caught(throw, e)
    t.eq(tostring(wrapper), block('NetError', 'lost', e.traceback) .. '\n' ..
        block('Exception', 'rethrow exception', wrapper.traceback))
end)

t.case('throw raises other values as exceptions', function()
    local cases = {'text', 12, {field = 1}}
    for _, value in ipairs(cases) do
        local err = caught(throw, value)
        t.eq({err.msg == value, err.class == Exception}, {true, true})
    end
    local marked = {is_exception = true}
    t.eq(caught(throw, marked) == marked, true)
end)

t.case('the default exception handler logs unless replaced', function()
    local builtin = get_default_exception_handler()
    t.eq(t.lines_since(function() builtin('problem') end), {{level = 'error', text = 'problem'}})
    local mine = function() end
    set_default_exception_handler(mine)
    t.eq(get_default_exception_handler() == mine, true)
    set_default_exception_handler(nil)
    t.eq(get_default_exception_handler() ~= mine, true)
    t.eq(t.lines_since(function() get_default_exception_handler()('again') end),
        {{level = 'error', text = 'again'}})
end)

t.done()
