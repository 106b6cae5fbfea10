-- The older set's hand of cards.
local t = require 'testing'
local testhost = require 'testhost'
local ui = base.ui
local p_ui = base.p_ui
require 'Res/script/common/base/p_ui/card_in_hand'

local function host(control) return testhost.control(control.id) end
local function event(control, name, ...) return testhost.callback('ui_events', name, control.id, ...) end
-- A next-frame step runs two frames after it was queued.
local function settle() for _ = 1, 4 do testhost.frame() end end

local function near(actual, expected, what)
    if type(actual) ~= 'number' or math.abs(actual - expected) > 1e-6 then
        error(string.format('%s: expected %s, got %s', what, expected, tostring(actual)), 2)
    end
end

-- A hand in a parent of 800 x 200 whose width is bound to `w`; the cards
-- show a label bound to `name` in each card's own store.
local function make_hand(settings)
    local seen = {}
    settings.bind = settings.bind or {}
    for _, name in ipairs({'array', 'add_card', 'remove_card', 'radius', 'max_interval', 'card_scale'}) do
        settings.bind[name] = settings.bind[name] or name
    end
    for _, name in ipairs({'on_mouse_enter_card', 'on_mouse_leave_card', 'on_mouse_hover_card'}) do
        settings.bind[name] = name
    end
    settings[#settings + 1] = ui.label({text = 'card', bind = {text = 'name'}})
    local root, api = ui.create(ui.panel({layout = {width = 800, height = 200}, bind = {layout = {width = 'w'}},
        p_ui.card_in_hand(settings)}))
    for _, name in ipairs({'on_mouse_enter_card', 'on_mouse_leave_card', 'on_mouse_hover_card'}) do
        api[name] = function(i, content, card) seen[#seen + 1] = {name, i, content, card} end
    end
    local hand = root.child[1]
    return root, api, hand, seen
end

-- wrapper > card panel > content
local function card_panel(hand, i) return hand.child[i].child[1] end
local function place(wrapper)
    local props = host(wrapper).properties
    return props.layout and props.layout.position, props.rotate, props.z_index
end

t.case('cards rest along the arc and in a row, and follow the root rectangle', function()
    local root, api, hand = make_hand({array = 3})
    settle()
    t.eq(host(hand).rect.width, 800)
    t.eq(#hand.child, 3)
    -- R = 1600: the whole arc would span 28.955 degrees, more than 10 a step
    local aside, lowered = 1600 * math.sin(math.rad(10)), 100 + 1600 * (1 - math.cos(math.rad(10)))
    local want = {{400 - aside, lowered, -10, 1}, {400, 100, 0, 2}, {400 + aside, lowered, 10, 3}}
    for i, w in ipairs(want) do
        local position, rotate, z = place(hand.child[i])
        near(position[1], w[1], 'x of card ' .. i)
        near(position[2], w[2], 'y of card ' .. i)
        near(rotate, w[3], 'rotation of card ' .. i)
        t.eq(z, w[4], 'stacking of card ' .. i)
        local layout = host(card_panel(hand, i)).properties.layout
        near(layout.width, 140, 'card width')
        near(layout.height, 200, 'card height')
    end
    t.eq(host(hand.child[1]).properties.transition, {position = {time = 200, func = 'linear'}})
    t.eq(host(card_panel(hand, 1)).properties.enable_drag, true)

    -- the root shrinks: the 30 ms poll notices and lays the hand out again
    api.w = 400
    settle()
    near(place(hand.child[3])[1], 200 + 800 * math.sin(math.rad(10)), 'x of the last card in a narrower hand')
    api.max_interval = 20
    settle()
    near(place(hand.child[3])[1], 400, 'a wider step lets the outer cards reach the edges')

    -- a row: radius 0, and a setting written later
    api.radius = 0
    settle()
    local position, rotate = place(hand.child[1])
    -- the row default of max_interval applies only at creation: spacing is w / (n - 1)
    near(position[1], 0, 'row x')
    near(position[2], 100, 'row y')
    near(rotate, 0, 'row rotation')
    api.radius = -3
    settle()
    near(place(hand.child[1])[2], 100, 'a negative radius counts as 0')
    root:remove()
end)

t.case('a row made at creation spaces its cards half a card apart', function()
    local root, _, hand = make_hand({array = 3, radius = 0})
    settle()
    for i, x in ipairs({330, 400, 470}) do near(place(hand.child[i])[1], x, 'x of card ' .. i) end
    root:remove()
end)

t.case('the pointer on a card lifts it, animates it and reports enter, hover and leave', function()
    local root, api, hand, seen = make_hand({array = 3})
    settle()
    local cards = api.cards
    t.eq(#cards, 3)
    event(card_panel(hand, 1), 'on_mouse_enter')
    t.eq(seen, {{'on_mouse_enter_card', 1, card_panel(hand, 1).child[1], cards[1]}})
    local position, _, z = place(hand.child[1])
    t.eq(z, 9999)
    near(position[2], -0.4, 'the lifted card')
    local aside = 1600 * math.sin(math.rad(10))
    near(place(hand.child[2])[1], 470, 'the right neighbour moves right')
    near(place(hand.child[3])[1], 400 + aside + 35, 'the farther one moves less')
    -- scale settles on 1.3 at the fourth 15 ms step; the rotation goes to 0
    local scales = {}
    for _ = 1, 4 do
        testhost.frame(15)
        scales[#scales + 1] = cards[1].__scale
    end
    near(scales[1], 1.09, 'first step')
    t.eq(scales[4], 1.3)
    t.eq(host(card_panel(hand, 1)).properties.scale, 1.3)
    for _ = 1, 12 do testhost.frame(15) end
    t.eq(cards[1].__rotate, 0)
    -- resting 500 ms reports the hover once
    t.eq(#seen, 1)
    for _ = 1, 20 do testhost.frame(15) end
    t.eq(seen[2], {'on_mouse_hover_card', 1, card_panel(hand, 1).child[1], cards[1]})
    event(card_panel(hand, 1), 'on_mouse_leave')
    t.eq(seen[3][1], 'on_mouse_leave_card')
    t.eq(seen[3][2], 1)
    t.eq(select(3, place(hand.child[1])), 1)
    near(place(hand.child[2])[1], 400, 'neighbours go back')
    for _ = 1, 6 do testhost.frame(15) end
    t.eq(cards[1].__scale, 1)
    -- leaving before the hover time reports no hover for that visit
    seen = {}
    api.on_mouse_hover_card = function(...) seen[#seen + 1] = {'hover', ...} end
    event(card_panel(hand, 2), 'on_mouse_enter')
    testhost.frame(200)
    event(card_panel(hand, 2), 'on_mouse_leave')
    for _ = 1, 10 do testhost.frame(100) end
    t.eq(seen, {})
    root:remove()
end)

t.case('two cards under the pointer: the lower index rules the positions', function()
    local root, _, hand = make_hand({array = 3})
    settle()
    event(card_panel(hand, 3), 'on_mouse_enter')
    event(card_panel(hand, 2), 'on_mouse_enter')
    near(place(hand.child[2])[2], -0.4, 'card 2 is lifted')
    near(place(hand.child[3])[1], 400 + 1600 * math.sin(math.rad(10)) + 70, 'card 3 moves aside for card 2')
    root:remove()
end)

t.case('cards are added and removed through the bound operations', function()
    local root, api, hand, seen = make_hand({array = 5})
    settle()
    for i, name in ipairs({'A', 'B', 'C', 'D', 'E'}) do api.cards[i].name = name end
    event(card_panel(hand, 2), 'on_mouse_enter')
    seen[1] = nil
    local lines = t.lines_since(function() api.remove_card = {1, 2, 2, 9} end)
    t.eq(lines, {{level = 'warn', text = 'card_in_hand:remove index out of range :\t9'}})
    t.eq(seen[1][1], 'on_mouse_leave_card', 'the card under the pointer reports leaving')
    t.eq(seen[1][2], 2)
    local names = {}
    for i, card in ipairs(api.cards) do names[i] = card.name end
    t.eq(names, {'C', 'D', 'E'})
    t.eq(#hand.child, 3)
    settle()
    local aside, lowered = 1600 * math.sin(math.rad(10)), 100 + 1600 * (1 - math.cos(math.rad(10)))
    for i, x in ipairs({400 - aside, 400, 400 + aside}) do
        local position, _, z = place(hand.child[i])
        near(position[1], x, 'x after removal ' .. i)
        near(position[2], i == 2 and 100 or lowered, 'y after removal ' .. i)
        t.eq(z, i)
    end
    lines = t.lines_since(function() api.remove_card = 4 end)
    t.eq(lines, {{level = 'warn', text = 'card_in_hand:remove index out of range :\t4'}})
    t.eq(#api.cards, 3)

    -- index 0 inserts in front, an index past the end appends
    api.add_card = {index = 0, count = 2, ui = ui.label({text = 'front'})}
    api.add_card = {index = 99}
    t.eq(#api.cards, 6)
    t.eq(api.cards[3].name, 'C')
    t.eq(api.cards[6].name, 'card')
    api.add_card = {count = -2}
    t.eq(#api.cards, 6)
    settle()
    local front = api.cards[1]
    t.eq(host(hand.child[4].child[1].child[1]).properties.text, 'front')
    t.eq(#hand.child, 6)
    api.array = 2
    t.eq(#api.cards, 2)
    t.eq(api.cards[1], front)
    api.array = 4
    t.eq(#api.cards, 4)
    api.array = -1
    t.eq(#api.cards, 0)
    t.eq(testhost.frame(), {})
    settle()
    root:remove()
end)

t.case('cards come from the child templates without an array; a removed hand stops', function()
    local root, api = ui.create(ui.panel({layout = {width = 600, height = 100},
        p_ui.card_in_hand({bind = {array = 'n', card_scale = 'cs'},
            ui.label({text = 'one'}), ui.label({text = 'two'})})}))
    local hand = root.child[1]
    settle()
    t.eq(#api.cards, 2)
    t.eq(host(hand.child[2].child[1].child[1]).properties.text, 'two')
    api.cs = 2
    event(card_panel(hand, 1), 'on_mouse_enter')
    for _ = 1, 20 do testhost.frame(15) end
    t.eq(api.cards[1].__scale, 2)
    root:remove()
    api.n = 5
    base.game:event_notify('画面-分辨率变化', 800, 600)
    for _ = 1, 5 do t.eq(testhost.frame(40), {}) end
end)

t.case('counts and indexes from a script: NaN, infinities and huge counts are refused', function()
    for _, bad in ipairs({0 / 0, math.huge, -math.huge, 1e300, 1001}) do
        t.raises(function() make_hand({array = bad}) end, 'card_in_hand: array must be a number from 0 to 1000')
    end
    local root, api, hand = make_hand({array = 2})
    local refused = {
        {'array', 0 / 0, 'card_in_hand: array'}, {'array', math.huge, 'card_in_hand: array'},
        {'array', 1e300, 'card_in_hand: array'},
        {'add_card', {index = 0 / 0}, 'card_in_hand: add_card index must be a finite number'},
        {'add_card', {index = math.huge}, 'card_in_hand: add_card index'},
        {'add_card', {index = -math.huge}, 'card_in_hand: add_card index'},
        {'add_card', {count = 0 / 0}, 'card_in_hand: add_card count'},
        {'add_card', {count = math.huge}, 'card_in_hand: add_card count'},
        {'add_card', {count = 1e300}, 'card_in_hand: add_card count'},
    }
    for _, c in ipairs(refused) do
        t.raises(function() api[c[1]] = c[2] end, c[3])
        t.eq(#hand.child, 2, c[1] .. ' left the cards as they were')
    end
    settle()
    root:remove()
end)

t.done()
