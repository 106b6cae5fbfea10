-- runner: --kind app --platform Android --arg from=Drovask
-- A newer installer on a phone: the out-of-date startup packages are
-- fetched (the installer never is), then the message shows, then the
-- store page of the launch channel's app opens, then the state reloads.
local t = require 'testing'
-- The launcher's own package update stays out of this suite's way.
NEED_CHECK_MAP = false
local testhost = require 'testhost'
local waiting = require 'waiting'
local lobby = require 'base.lobby'
local co = require 'Res/script/common/base/co'
local confirm = require 'Res/script/common/base/confirm'
local platform = require 'Res/script/common/base/platform'
local vm = require 'update.core.local_version'
require 'Res/script/common/base/ip'

platform.override_binary_map('winstall')
local update = require 'update'
local folder = 'Update/' .. IP
io.remove(folder)
lobby.connect_entrance()
testhost.frame(20)

local frames_until = waiting.frames_until

local logged = waiting.logged

t.case('startup packages, the message, the store page, then the reload', function()
    update.set_extra_maps_that_need_reload({'startpack'})
    local ended, err = false, nil
    co.async(function()
        local ok, e = pcall(update.try_update, {maps = {'taskpack'}, reason = 'startup'})
        ended, err = true, not ok and tostring(e) or nil
    end)
    t.truthy(frames_until(function() return confirm.is_show() or ended end), 'the message showed')
    t.eq(base.ui.bind.confirm.text, '检测到应用更新，请在弹出的浏览器窗口内下载新版本!')
    vm:load(folder)
    t.eq({vm:get('startpack')}, {1, 'client'})
    t.eq(io.exist_dir(folder .. '/Res/maps/winstall'), false, 'a phone never fetches the installer')
    t.eq(testhost.statistics('binary_update'), {'android'})
    t.eq(testhost.opened(), {}, 'nothing opens before OK')
    t.eq(logged('重新启动 ...'), false)

    base.ui.bind.confirm.on_ok()
    t.truthy(frames_until(function() return ended end), 'try_update ended')
    t.eq(err, nil)
    local opened = testhost.opened()
    t.eq(#opened, 1)
    t.truthy(opened[1]:find('drovask', 1, true), opened[1])
    t.truthy(logged('重新启动 ...'), 'the reload follows the page')
    t.eq(testhost.host_counts().exits, 0)
    t.eq(vm:get('taskpack'), 0, 'the named packages wait for the reloaded state')
end)

t.done()
