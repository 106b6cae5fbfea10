-- runner: --kind app
-- A newer installer on the desktop: it is fetched with the startup
-- packages, then the launcher of the app's folder is started and the app
-- ends; a launcher that is not a bare file name, or that cannot be
-- started, gives an error message and the app goes on.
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

-- Runs try_update up to its message; gives the message, then (after OK)
-- whether try_update ended and its error.
local function try_until_message()
    local run = {ended = false}
    co.async(function()
        local ok, e = pcall(update.try_update, {maps = {'taskpack'}, reason = 'startup'})
        run.ended, run.err = true, not ok and tostring(e) or nil
    end)
    t.truthy(frames_until(function() return confirm.is_show() or run.ended end), 'the message showed')
    run.message = base.ui.bind.confirm.text
    return run
end

local function press_ok(run)
    base.ui.bind.confirm.on_ok()
    t.truthy(frames_until(function() return run.ended end), 'try_update ended')
end

local kError = '无法启动客户端更新程序，请手动重启游戏'

t.case('a launcher that is not a bare file name is refused before anything starts', function()
    local cases = {
        {name = 'absent'},
        {name = 'empty', value = ''},
        {name = 'parent', value = '../launcher.exe'},
        {name = 'sub folder', value = 'bin/launcher.exe'},
        {name = 'back slash', value = 'bin\\launcher.exe'},
        {name = 'absolute', value = '/usr/bin/launcher'},
        {name = 'drive', value = 'C:launcher.exe'},
        {name = 'NUL', value = 'launcher.exe\0.sh'},
    }
    for _, case in ipairs(cases) do
        if case.value then testhost.add_arg('launcher', case.value) end
        testhost.clear_logs()
        local run = try_until_message()
        t.eq(run.message, kError, case.name)
        press_ok(run)
        t.eq(run.err, nil, case.name)
        t.eq(#testhost.started(), 0, case.name)
        t.eq(testhost.host_counts().exits, 0, case.name)
    end
end)

t.case('a launcher that cannot be started gives the error and the app goes on', function()
    testhost.add_arg('launcher', 'launcher.exe')
    testhost.starting_fails(true)
    local run = try_until_message()
    t.eq(run.message, '检测到客户端更新，请重启游戏')
    t.eq(#testhost.started(), 0, 'nothing starts before OK')
    base.ui.bind.confirm.on_ok()
    t.truthy(frames_until(function() return confirm.is_show() end), 'the error showed')
    t.eq(base.ui.bind.confirm.text, kError)
    t.eq(testhost.started(), {{'/opt/client/launcher.exe', 'client'}})
    press_ok(run)
    t.eq(run.err, nil)
    t.eq(testhost.host_counts().exits, 0)
    testhost.starting_fails(false)
end)

t.case('the installer and the startup packages come first, then the launcher starts and the app ends', function()
    testhost.add_arg('launcher', 'launcher.exe')
    io.remove(folder)
    update.set_extra_maps_that_need_reload({'startpack'})
    local stats = #testhost.statistics('binary_update')
    local run = try_until_message()
    t.eq(run.message, '检测到客户端更新，请重启游戏')
    vm:load(folder)
    t.eq({vm:get('startpack')}, {1, 'client'})
    t.eq(io.exist_file(folder .. '/Res/maps/winstall/pack/readme.txt'), true)
    t.eq(testhost.statistics('binary_update')[stats + 1], 'win')
    press_ok(run)
    t.eq(run.err, nil)
    t.eq(testhost.started()[2], {'/opt/client/launcher.exe', 'client'})
    t.eq(testhost.host_counts().exits, 1)
    -- The named packages wait for the new app; no reload is asked for.
    t.eq(vm:get('taskpack'), 0)
    for _, line in ipairs(testhost.logs()) do
        t.truthy(line.text ~= '重新启动 ...' and line.text ~= '不需要更新启动页', line.text)
    end
end)

t.done()
