-- runner: --kind app
-- The start page's progress binding through one real update over the
-- runner's loopback package service: the updater reports only to it, its
-- counters reach the page's progress panel, and the updater's own wrap of
-- `set_status` leaves it working.
local t = require 'testing'
-- The launcher's own package update stays out of this suite's way.
NEED_CHECK_MAP = false
local testhost = require 'testhost'
local waiting = require 'waiting'
local lobby = require 'base.lobby'
local co = require 'Res/script/common/base/co'
local update = require 'update'
local page = require 'entrance.main_ui'
require 'Res/script/common/base/ip'

io.remove('Update/' .. IP)
lobby.connect_entrance()
testhost.frame(20)

t.case('an update shows its progress on the page', function()
    local pb = page.ProgressBind
    local seen = {}
    local replaced = pb.set_status
    pb.set_status = function(self, params)
        seen[#seen + 1] = page.GetBind('progress_show')
        return replaced(self, params)
    end
    local ended, err = false, nil
    co.async(function()
        local ok, e = pcall(update.try_update, {maps = {'taskpack'}, forbidden_check_binary = true,
                                                progress_bind = pb, reason = 'page'})
        ended, err = true, not ok and tostring(e) or nil
    end)
    t.truthy(waiting.frames_until(function() return ended end), 'the update ended')
    t.eq(err, nil)
    t.truthy(#seen > 0, 'statuses came')
    t.eq(seen[1], true, 'the panel shown before the first status')
    t.eq(page.GetBind('progress_right_text'), '1/1已安装')
    t.eq(page.GetBind('progress_progress'), 1)
    t.truthy(page.GetBind('progress_left_text'):find(' @ ', 1, true), 'the sizes and the speed')
    t.eq(pb._installed_count, 1)
    t.eq(pb._to_install_count, 1)
    t.truthy(waiting.frames_until(function() return page.GetBind('progress_show') == false end),
             'hidden once the task ended')
    t.truthy(#testhost.statistics('update_progress_bstat') > 0, "the updater's wrap ran too")
end)

t.done()
