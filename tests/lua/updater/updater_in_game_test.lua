-- The updater in a game state: the common entry loads it before the
-- sandbox, so it keeps the host's own file operations (the update folder,
-- the flush, the resource paths) while the map's code has only the
-- confined ones.
local t = require 'testing'
local testhost = require 'testhost'
local waiting = require 'waiting'
local lobby = require 'base.lobby'
local co = require 'Res/script/common/base/co'
local update = require 'update'
local dm = require 'update.core.download_manager'
local vm = require 'update.core.local_version'
require 'Res/script/common/base/ip'

local folder = 'Update/' .. IP
testhost.remove(folder)

local frames_until = waiting.frames_until

local function errors_logged()
    local errors = {}
    for _, line in ipairs(testhost.logs()) do
        if line.level == 'error' then errors[#errors + 1] = line.text end
    end
    return errors
end

t.case('the map code has only the confined file operations', function()
    t.eq({io.serialize, io.add_resource_path}, {})
    t.eq(pcall(io.read, '../../../' .. folder .. '/VERSION.JSON'), false)
end)

t.case('the flush and the resource path of the updater are the host own ones', function()
    testhost.clear_logs()
    update.add_resource_path()
    local paths = testhost.resource_paths()
    t.eq(paths[#paths], folder .. '/Res')
    update.save()
    testhost.frame(20)
    testhost.frame(20)
    t.eq(testhost.logs()[2].text, '序列化更新资源')
    t.eq(errors_logged(), {})
end)

t.case('the update task replaced the assertion function before the sandbox', function()
    t.eq(select('#', assert(1, 2, 3)), 2)
    t.eq({pcall(assert, false, 'no')}, {false, 'no'})
    t.eq({pcall(assert, nil)}, {false, 'assertion failed!'})
    -- A script debugger's break hook hears of each failing assertion first.
    local hits = {}
    debug_bp = function(flag) hits[#hits + 1] = flag end
    assert(true)
    t.eq({pcall(assert, false, {code = 7})}, {false, {code = 7}})
    debug_bp = nil
    t.eq(hits, {true})
end)

t.case('an update installs into the update folder, then shaders and packs are reloaded', function()
    lobby.connect_entrance()
    testhost.frame(20)
    local reloads = testhost.host_counts().reloads
    local task = dm:do_update({update_list = {'taskpack'}, reason = 'game'})
    local done = false
    co.async(function() task.finish_promise:co_error(); done = true end)
    t.truthy(frames_until(function() return done end), 'the update ended')
    t.eq(task.status, 'success')
    t.eq(#task.to_download_list, 1)
    vm:load(folder)
    t.eq({vm:get('taskpack')}, {2, 'client'})
    -- The same paths from the map's code land in its own user-data folder.
    local installed = folder .. '/Res/maps/taskpack/pack/readme.txt'
    t.eq(io.exist_file(installed), false)
    t.truthy(io.read(testhost.root() .. '/' .. installed) ~= 0, 'not read from the map code')
    t.eq(testhost.host_counts().reloads, reloads + 1)
end)

t.done()
