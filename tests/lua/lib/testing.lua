-- A small harness for script-level suites: cases run under a traceback,
-- assertions raise, and `done` prints the closing line and fails the run
-- when any case failed.
local testing = {}

local passed, failed = 0, 0

local function describe(v)
    if type(v) == 'string' then return string.format('%q', v) end
    return tostring(v)
end

local function deep_equal(a, b, seen)
    if a == b then return true end
    if type(a) ~= 'table' or type(b) ~= 'table' then return false end
    seen = seen or {}
    if seen[a] == b then return true end
    seen[a] = b
    for k, v in pairs(a) do
        if not deep_equal(v, b[k], seen) then return false end
    end
    for k in pairs(b) do
        if a[k] == nil then return false end
    end
    return true
end

local function render(v, depth)
    depth = depth or 0
    if type(v) ~= 'table' or depth > 3 then return describe(v) end
    local keys = {}
    for k in pairs(v) do keys[#keys + 1] = k end
    table.sort(keys, function(x, y) return tostring(x) < tostring(y) end)
    local parts = {}
    for _, k in ipairs(keys) do
        parts[#parts + 1] = '[' .. describe(k) .. ']=' .. render(v[k], depth + 1)
    end
    return '{' .. table.concat(parts, ', ') .. '}'
end

function testing.case(name, fn)
    local ok, err = xpcall(fn, debug.traceback)
    if ok then
        passed = passed + 1
    else
        failed = failed + 1
        print('FAIL ' .. name .. ': ' .. tostring(err))
    end
end

function testing.eq(actual, expected, what)
    if not deep_equal(actual, expected) then
        error(string.format('%s: expected %s, got %s', what or 'value', render(expected), render(actual)), 2)
    end
end

function testing.truthy(value, what)
    if not value then error((what or 'value') .. ' is not true', 2) end
end

-- Runs fn and expects it to raise an error whose text contains `fragment`.
function testing.raises(fn, fragment)
    local ok, err = pcall(fn)
    if ok then error('expected an error containing ' .. describe(fragment), 2) end
    if fragment and not string.find(tostring(err), fragment, 1, true) then
        error('error ' .. describe(tostring(err)) .. ' lacks ' .. describe(fragment), 2)
    end
end

-- Clears the host's captured log lines, runs fn and returns the lines it
-- wrote ({level, text}; print output has the level 'print').
function testing.lines_since(fn)
    local testhost = require 'testhost'
    testhost.clear_logs()
    fn()
    return testhost.logs()
end

-- The texts of the error-level lines fn wrote.
function testing.errors_since(fn)
    local got = {}
    for _, line in ipairs(testing.lines_since(fn)) do
        if line.level == 'error' then got[#got + 1] = line.text end
    end
    return got
end

-- Runs fn with the further arguments, expects it to raise and returns the
-- error value.
function testing.error_of(fn, ...)
    local ok, err = pcall(fn, ...)
    if ok then error('expected an error', 2) end
    return err
end

function testing.done()
    print(string.format('%d passed, %d failed', passed, failed))
    if failed > 0 then error(failed .. ' case(s) failed', 0) end
end

return testing
