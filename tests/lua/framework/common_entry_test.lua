-- runner: --arg test=hello
-- The common entry: the scene named by the launch argument is included once.
local t = require 'testing'
local testhost = require 'testhost'

t.case('the entry logs first, then the start-up, the scene, the sandbox last', function()
    local texts = {}
    for _, line in ipairs(testhost.logs()) do texts[#texts + 1] = line.text end
    t.eq(texts[1], 'load @common.main begin')
    t.eq(texts[2], '==== zu load start ====')
    t.eq({table.unpack(texts, #texts - 2)}, {'scene hello', 'isolation: StateGame', '执行绝地天通完成'})
    t.eq(hello_scene_runs, 1)
end)

t.case('loading the entry again runs nothing twice', function()
    require 'Res/script/common/init'
    include 'test.hello'
    t.eq(hello_scene_runs, 1)
end)

t.done()
