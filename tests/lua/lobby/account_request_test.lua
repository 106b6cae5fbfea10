-- runner: --kind app
-- The entrance address, the request proxy and the account record as the
-- startup application's scripts use them, with the frames in between.
local t = require 'testing'
-- The launcher's own package update stays out of this suite's way.
NEED_CHECK_MAP = false
local testhost = require 'testhost'
local lobby = require 'base.lobby'
local create_request = require 'Res/script/common/base/request'
local account = require 'base.account'

local function frames(n)
    for _ = 1, n do testhost.frame(20) end
end

t.case('IP is the default entrance without an environment string', function()
    require 'Res/script/common/base/ip'
    t.eq(IP, 'entrance.vorn.example')
end)

t.case('a request without the entrance answers -1 on a later frame', function()
    local got = {}
    create_request('updater').http_address(function(...) got[#got + 1] = {...} end)
    t.eq(#got, 0)
    frames(3)
    t.eq(got, {{-1}})
end)

t.case('with the entrance the updater gives the package service address', function()
    lobby.connect_entrance()
    frames(1)
    local got = {}
    local updater = create_request('updater')
    updater.http_address(function(...) got[#got + 1] = {...} end)
    frames(2)
    -- The runner's own loopback package service, on a port of its choosing.
    t.eq(#got, 1)
    t.eq({got[1][1], got[1][2]}, {0, '127.0.0.1'})
    t.truthy(math.type(got[1][3]) == 'integer' and got[1][3] > 0, 'a port')
    t.truthy(updater.http_address ~= updater.http_address, 'each read gives a new function')
end)

t.case('a request waited for in a coroutine, the way the updater waits', function()
    local co = require 'Res/script/common/base/co'
    local result
    co.async(function()
        result = {co.call(create_request('login').send_verification_code, '13800000000')}
    end)
    frames(2)
    t.eq(result, {0})
end)

t.case('the account file was made at load and a guest login is recorded', function()
    local code, text = io.read('User/user_info.json')
    t.eq(code, 0)
    local saved = base.json.decode(text)
    t.eq(saved.guest_id, account.get_guest_id())
    t.truthy(account.get_guest_id():match('^GUEST_%d%d%d%d%-%d%d%-%d%d_%d%d_%d%d_%d%d_%d+$'))
    account.mark_login_next_success()
    account.login()
    frames(2)
    t.eq(account.is_logined(), true)
    t.eq(account.get_user_name(), 'player')
    t.eq(account.get_login_state(), 1)
    lobby.disconnect()
    frames(1)
    t.eq(account.is_logined(), false)
end)

t.done()
