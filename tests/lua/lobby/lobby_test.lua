-- The lobby wrapper as a map's scripts use it: lobby events with handles,
-- state messages to the state itself and requests answered on later frames.
local t = require 'testing'
local testhost = require 'testhost'
local lobby = require 'base.lobby'

t.case('the same table for every caller, by either name, with its fields at load', function()
    t.eq(require 'base.lobby', lobby)
    t.eq(require 'Res/script/common/base/lobby', lobby)
    t.eq({lobby.current_map_name, lobby.reconnecting, lobby.logined}, {'', false, false})
    t.eq(lobby.vm_name(), 'StateGame')
end)

t.case('handlers run oldest first; removal and once keep the other slots', function()
    local got = {}
    local first = lobby.register_event('收到队伍邀请', function(from, key)
        got[#got + 1] = 'first:' .. from .. key
        lobby.register_event('收到队伍邀请', function() got[#got + 1] = 'added' end)
    end)
    local once = lobby.register_once('收到队伍邀请', function() got[#got + 1] = 'once' end)
    lobby_events.on_team_invited_notify('u1', 'k1', {}, {})
    t.eq(got, {'first:u1k1', 'once', 'added'})
    got = {}
    first:remove()
    lobby_events.on_team_invited_notify('u2', 'k2', {}, {})
    t.eq(got, {'added'}, 'the handler the first dispatch added stays')
    t.eq({first.index, once.index}, {1, 2})
end)

t.case('an error in a handler returns to the caller of the callback', function()
    lobby.register_event('进入前台', function() error('foreground broke', 0) end)
    local reached = false
    lobby.register_event('进入前台', function() reached = true end)
    local ok, err = testhost.callback('lobby_events', 'on_did_enter_foreground')
    t.eq({ok, reached}, {false, false})
    t.truthy(err:find('foreground broke', 1, true))
end)

t.case('a state message comes back to its sender on a later frame', function()
    local got = {}
    lobby.register_luaState_event('test_start_game', function(data) got[#got + 1] = data end)
    lobby.send_luastate_broadcast('test_start_game', {round = 1, teams = {{'a'}, {'b', 'c'}}})
    t.eq(#got, 0)
    testhost.frame()
    t.eq(got, {{round = 1, teams = {{'a'}, {'b', 'c'}}}})
end)

t.case('a request is answered on a later frame, once', function()
    local got = {}
    lobby.team_kick_user('u5', function(code) got[#got + 1] = code end)
    t.eq(#got, 0)
    testhost.frame()
    testhost.frame()
    t.eq(got, {0})
end)

t.case('a time-out variant answered in time never times out', function()
    local got = {}
    -- A reply that finds no request is only logged.
    local lines = t.lines_since(function() lobby_events.on_reconnect_response(424242, 0) end)
    t.eq(lines[#lines].text, '重连返回\t424242\t0')
    lobby.can_reconnect_timeout(50, function(...) got[#got + 1] = {...} end)
    for _ = 1, 4 do testhost.frame(30) end
    t.eq(got, {{0, false, ''}}, 'the reply alone, before the time-out')
end)

t.done()
