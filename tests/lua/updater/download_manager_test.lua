-- runner: --kind app --arg local_test
-- The download manager against the runner's loopback package service: the
-- queries, the queue of updates in request order, and the statistics of
-- each update's start and end.
local t = require 'testing'
-- The launcher's own package update stays out of this suite's way.
NEED_CHECK_MAP = false
local testhost = require 'testhost'
local waiting = require 'waiting'
local lobby = require 'base.lobby'
local co = require 'Res/script/common/base/co'
local dm = require 'update.core.download_manager'
local vm = require 'update.core.local_version'
require 'Res/script/common/base/ip'

local folder = 'Update/' .. IP
io.remove(folder)

local frames_until = waiting.frames_until

t.case('without the entrance the update stays waiting and the next one asks again', function()
    local reloads = testhost.host_counts().reloads
    local task = dm:do_update({update_list = {'taskpack'}})
    t.eq(task.request.reason, 'unknown')
    local err
    co.async(function() err = task.finish_promise:co_error() end)
    t.truthy(frames_until(function() return err ~= nil end), 'the update ended')
    t.eq(task.status, 'waiting')
    t.truthy(tostring(err):find('update task failed. status[waiting]', 1, true), tostring(err))
    t.eq(dm.last_http_base, nil)
    local ends = testhost.statistics('update_end_bstat')
    t.eq(ends[#ends].status, 'waiting')
    t.eq(ends[#ends].reason, 'unknown')
    t.eq(testhost.host_counts().reloads, reloads + 1, 'shaders and packs are reloaded after a failed update too')
end)

lobby.connect_entrance()
testhost.frame(20)

t.case('the service rows, the due ones, and two updates one after the other', function()
    local rows
    co.async(function() rows = dm:update_version_info({update_list = {'taskpack', {name = '$package_type', value = 3}}}) end)
    t.truthy(frames_until(function() return rows ~= nil end), 'the rows came')
    t.truthy(dm.last_http_base:find('^http://127%.0%.0%.1:%d+/api/map/$'), dm.last_http_base)
    t.eq(#rows, 1)
    t.eq({rows[1].name, rows[1].version, rows[1].suffix}, {'taskpack', 2, 'client'})

    local starts = #testhost.statistics('update_start_bstat')
    local order = {}
    local first = dm:do_update({update_list = {'taskpack'}, reason = 'first',
                                on_begin = function() order[#order + 1] = 'begin first' end,
                                status_callback = function(s) order[#order + 1] = 'first ' .. s end})
    local second = dm:do_update({update_list = {'taskpack'}, reason = 'second',
                                 on_begin = function() order[#order + 1] = 'begin second' end,
                                 status_callback = function(s) order[#order + 1] = 'second ' .. s end})
    t.eq(#testhost.statistics('update_start_bstat'), starts + 2)
    t.eq(first.status, 'waiting')
    local done = 0
    for _, task in ipairs({first, second}) do
        co.async(function() task.finish_promise:co_error(); done = done + 1 end)
    end
    t.truthy(frames_until(function() return done == 2 end), 'both ended')
    t.eq(first.status, 'success')
    t.eq(second.status, 'success')
    -- The second found the package installed by the first: nothing due.
    t.eq(order, {'begin first', 'first pending', 'first success', 'begin second', 'second success'})
    t.eq(#first.to_download_list, 1)
    t.eq(#second.to_download_list, 0)
    t.eq({io.read(folder .. '/Res/maps/taskpack/pack/readme.txt')}, {0, 'packed'})
    vm:load(folder)
    t.eq({vm:get('taskpack')}, {2, 'client'})
    local ends = testhost.statistics('update_end_bstat')
    t.eq({ends[#ends - 1].reason, ends[#ends - 1].status}, {'first', 'success'})
    t.eq({ends[#ends].reason, ends[#ends].status}, {'second', 'success'})
end)

t.case('what is due by the recorded version and suffix', function()
    local cases = {
        {what = 'recorded below', record = {1, 'client'}, row = {}, due = true, old = 1},
        {what = 'recorded current', record = {2, 'client'}, row = {}, due = false},
        {what = 'recorded under another suffix', record = {2, '_mob'}, row = {}, due = true, old = 0},
        {what = 'a server row below its server record', record = {1, 'server'}, row = {is_server = true}, due = true, old = 1},
    }
    for _, c in ipairs(cases) do
        vm:load(folder)
        vm.table = {}
        vm:set('duepack', c.record[1], c.record[2])
        local row = {name = 'duepack', version = 2, size = 10, suffix = 'client', path = 'Res/maps'}
        for k, v in pairs(c.row) do row[k] = v end
        local total, due
        co.async(function()
            local ok, e = pcall(function() total, due = dm:get_update_download_info({row}) end)
            if not ok then total, due = -1, tostring(e) end
        end)
        t.truthy(frames_until(function() return total ~= nil end), c.what)
        if c.due then
            t.eq(#due, 1, c.what)
            t.eq(due[1].old_version, c.old, c.what)
        else
            t.eq({total, #due}, {0, 0}, c.what)
        end
    end
end)

io.remove(folder)
t.done()
