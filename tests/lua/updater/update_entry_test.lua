-- runner: --kind app
-- The updater entry as the startup application calls it: the startup
-- packages first (a changed one reloads the state from the update
-- folder's scripts), then the packages it names.
local t = require 'testing'
-- The launcher's own package update stays out of this suite's way.
NEED_CHECK_MAP = false
local testhost = require 'testhost'
local waiting = require 'waiting'
local lobby = require 'base.lobby'
local co = require 'Res/script/common/base/co'
local update = require 'update'
local vm = require 'update.core.local_version'
require 'Res/script/common/base/ip'

local folder = 'Update/' .. IP
io.remove(folder)
lobby.connect_entrance()
testhost.frame(20)

local frames_until = waiting.frames_until

local logged = waiting.logged

-- Runs try_update to its end; gives whether it returned and its error.
local function try(params)
    local ended, err = false, nil
    co.async(function()
        local ok, e = pcall(update.try_update, params)
        ended, err = true, not ok and tostring(e) or nil
    end)
    t.truthy(frames_until(function() return ended end), 'try_update ended')
    return err
end

t.case('the startup package list', function()
    t.eq(update.maps_that_need_reload,
         {'script', 'appui', 'gameui', 'shaders', 'engineres', 'startup', 'shadercache_windows'})
end)

t.case('named packages only: no startup check, no reload', function()
    testhost.clear_logs()
    t.eq(try({maps = {'taskpack'}, forbidden_check_binary = true, reason = 'named'}), nil)
    vm:load(folder)
    t.eq({vm:get('taskpack')}, {2, 'client'})
    t.eq(logged('不需要更新启动页'), false)
    t.eq(logged('重新启动 ...'), false)
end)

t.case('startup packages current: the broadcast, then the named ones', function()
    testhost.clear_logs()
    t.eq(try({maps = {'taskpack'}}), nil)
    t.truthy(logged('不需要更新启动页'), 'nothing to reload')
    t.eq(logged('重新启动 ...'), false)
end)

t.case('a run that fails raises', function()
    t.truthy((try({}) or ''):find('update failed.', 1, true), 'without maps the second run fails')
end)

t.case('a changed startup package reloads the state from the update folder', function()
    testhost.clear_logs()
    update.set_extra_maps_that_need_reload({'startpack'})
    t.eq(update.maps_that_need_reload[8], 'startpack')
    t.eq(try({maps = {'taskpack'}, reason = 'startup'}), nil)
    vm:load(folder)
    t.eq({vm:get('startpack')}, {1, 'client'})
    t.truthy(logged('设置脚本启动路径\t' .. folder .. '/Res'), 'the script path is the update folder')
    t.truthy(logged('重新启动 ...'), 'the reload asked for')
    t.eq(logged('不需要更新启动页'), false)
end)

t.done()
