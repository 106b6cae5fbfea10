-- runner: --kind app
-- The updater's foundations as the startup application's scripts use them:
-- the version file in an update folder, unpacking waited for in a
-- coroutine across frames, the status steps and the progress overlay.
local t = require 'testing'
-- The launcher's own package update stays out of this suite's way.
NEED_CHECK_MAP = false
local testhost = require 'testhost'
local waiting = require 'waiting'
local co = require 'Res/script/common/base/co'
local path = require 'Res/script/common/base/path'

local folder = 'Update/lua_updater_foundation'
io.remove(folder)

-- Frames, with real time between them for the host's worker threads.
local function frames_until(done) return waiting.frames_until(done, 1000, 2) end

t.case('the version file round trip through the version manager', function()
    local vm = require 'update.core.local_version'
    t.eq(vm.global_client_suffix, 'client')
    vm:load(path(folder))
    t.eq(next(vm.table), nil)
    vm:set('lobby', 3.9, vm.global_client_suffix)
    vm:set('lobby', 2, 'server')
    vm:save()
    vm.table = {}
    vm:load(path(folder))
    t.eq({vm:get('lobby')}, {3, 'client'})
    t.eq({vm:get('lobby', true)}, {2, 'server'})
    t.eq({io.read('lobby', true)}, {0, '0'})
    t.eq(base.get_error_info().version, -1, 'the state map is not a package of the file')
end)

t.case('an archive unpacked while the coroutine waits across frames', function()
    local result
    co.async(function()
        result = {co.wrap(io.unzip)('updater/pack.zip', folder .. '/pack-1_new')}
    end)
    t.eq(result, nil)
    t.truthy(frames_until(function() return result ~= nil end), 'the unpack answered')
    t.eq(result[1], 0)
    t.eq({io.read(folder .. '/pack-1_new/pack/readme.txt')}, {0, 'packed'})
    t.truthy(io.rename(folder .. '/pack-1_new', folder .. '/pack'), 'swapped in')
    t.eq(io.remove(folder .. '/pack'), 0)
end)

t.case('status steps and the progress overlay', function()
    local status = require('update.core.status')()
    status:init()
    status:next()
    t.eq(status:desc(), '下载')
    t.eq(status:progress(0.5), 0.4)
    local progress = require 'base.progress'
    local bind = progress.DefaultProgressBind.new()
    bind:show(true, 'normal update', true)
    bind:set_status({now_downloaded = 5 * 1048576, total_size = 10 * 1048576, now_speed = 1536,
                     installed_count = 0, to_install_count = 2})
    t.eq(bind.bind.status, '更新中: 5.00 MB / 10.00 MB, 下载速度: 1.50 KB/s, 安装进度: 0/2')
    bind:show(false, '正常hide')
    t.eq(bind.bind.show, false)
end)

io.remove(folder)
t.done()
