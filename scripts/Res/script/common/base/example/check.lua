-- What the self-checking examples share: the check, and the parts of an
-- example that run outside its own coroutine (timer callbacks, watcher
-- coroutines, tasks, the host's replies). An example waits for its parts
-- before it ends, so a failed check in any of them fails the example.
local M = {}

-- Raises `message` (or "check failed") at the caller when `ok` is false.
function M.check(ok, message)
    if not ok then error(message or 'check failed', 2) end
    return ok
end

-- A new list of parts:
-- `part(f)` gives a function that runs f with its arguments, notes how it
--   ended, and lets a failure go on where it would have gone;
-- `task(p)` adds the promise of a task (`as_promise`), whose error is its failure;
-- `join()`, in the example's coroutine, waits for every part in order and
--   raises the first failure.
function M.parts()
    local list = {}
    local parts = {}
    function parts.part(f)
        local done = base.promise()
        list[#list + 1] = done
        return function(...)
            local ok, err = pcall(f, ...)
            if ok then
                done:try_set(true)
            else
                done:try_set(nil, err)
                error(err, 0)
            end
        end
    end
    function parts.task(p)
        list[#list + 1] = p
        return p
    end
    function parts.join()
        for _, p in ipairs(list) do
            local _, err = p:co_get()
            if err ~= nil then error(err, 0) end
        end
    end
    return parts
end

return M
