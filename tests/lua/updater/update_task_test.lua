-- runner: --kind app
-- One update task over the runner's loopback package service, as the
-- download manager drives it: the rows set, `run` waited for in a
-- coroutine across frames, then the finish promise settled by the status.
local t = require 'testing'
-- The launcher's own package update stays out of this suite's way.
NEED_CHECK_MAP = false
local testhost = require 'testhost'
local waiting = require 'waiting'
local lobby = require 'base.lobby'
local co = require 'Res/script/common/base/co'
local create_request = require 'Res/script/common/base/request'
local UpdateTask = require 'update.core.update_task'
local vm = require 'update.core.local_version'
require 'Res/script/common/base/ip'

local folder = 'Update/' .. IP
io.remove(folder)

local frames_until = waiting.frames_until

lobby.connect_entrance()
testhost.frame(20)
local base
create_request('updater').http_address(function(result, host, port)
    base = 'http://' .. host .. ':' .. port
end)
frames_until(function() return base ~= nil end)

local archive = 'Packages/taskpack/2.zip'
local function row(fields)
    local r = {name = 'taskpack', version = 2, path = 'Res/maps', url = base .. '/files/taskpack/2.zip',
               md5 = io.md5(archive), size = 300, suffix = 'client', old_version = 0}
    for k, v in pairs(fields or {}) do r[k] = v end
    return r
end

-- Runs a task over `rows` to its end; gives the task, the statuses its
-- callback saw and the finish promise's error.
local function run_task(rows, before_run)
    local statuses = {}
    local task = UpdateTask:new({update_list = {'taskpack'}, reason = 'test reason',
                                 status_callback = function(s) statuses[#statuses + 1] = s end})
    task.to_download_list = rows
    task.total_download_size = 300
    vm:load(task.update_folder_root)  -- what the download manager does first
    if before_run then before_run(task) end
    local ended, err = false, nil
    co.async(function()
        task:run()
        task:_set_finish_promise_result()
        local e = task.finish_promise:co_error()
        err = e ~= nil and tostring(e) or nil
        ended = true
    end)
    t.truthy(frames_until(function() return ended end), 'the task ended')
    return task, statuses, err
end

t.case('a package fetched, unpacked, swapped in and recorded', function()
    local before = #testhost.statistics('update_progress_bstat')
    local task, statuses, err = run_task({row()})
    t.eq(task.status, 'success')
    t.eq(statuses, {'pending', 'success'})
    t.eq(err, nil)
    t.eq(task.all_count, 1)
    t.eq(task.finished_count, 1)
    t.truthy(task.downloaded_count > 0, 'bytes counted')
    t.eq({io.read(folder .. '/Res/maps/taskpack/pack/readme.txt')}, {0, 'packed'})
    vm:load(folder)
    t.eq({vm:get('taskpack')}, {2, 'client'})
    local stats = testhost.statistics('update_progress_bstat')
    t.truthy(#stats > before, 'progress statistics sent')
    t.eq(stats[before + 1].reason, 'test reason')
    t.eq(stats[before + 1].to_install_count, 1)
    t.eq(task.request.progress_bind ~= nil, true, 'a default bind made and kept in the request')
end)

t.case('failures end the task aborted and install nothing', function()
    local cases = {
        {what = 'a wrong digest', fields = {md5 = string.rep('0', 32), name = 'taskpack_md5'}},
        {what = 'a missing file', fields = {url = base .. '/files/taskpack/9.zip', name = 'taskpack_404'}},
        {what = 'an unsafe name', fields = {name = '../escape'}},
    }
    for _, c in ipairs(cases) do
        local task, statuses, err = run_task({row(c.fields)})
        t.eq(task.status, 'aborted', c.what)
        t.eq(statuses[1], 'pending', c.what)
        t.eq(statuses[#statuses], 'aborted', c.what)
        t.truthy(err and err:find('update task failed. status[aborted]', 1, true), c.what .. ': ' .. tostring(err))
        t.eq(io.exist_dir(folder .. '/Res/maps/' .. c.fields.name), false, c.what)
    end
end)

t.case('no rows succeed at once; a task cancelled first does not run', function()
    local task, statuses, err = run_task({})
    t.eq(task.status, 'success')
    t.eq(statuses, {'success'})
    t.eq(err, nil)
    local cancelled, cstatuses, cerr = run_task({row()}, function(task2) task2:cancel() end)
    t.eq(cancelled.status, 'cancelled')
    t.eq(cstatuses, {'cancelled'})
    t.eq(cerr, nil, 'a cancel settles the promise without error')
end)

io.remove(folder)
t.done()
