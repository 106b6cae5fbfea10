// Actors made, steered and destroyed by host id and server id, their child
// actors on animation events, and the editor object data cache.
#include "world_state.hpp"

namespace {

using testing_support::WorldState;

TEST(Actors, MadeFromTheirDataRowAndFoundByBothIds) {
  WorldState t;
  EXPECT_EQ(t.eval("base.actor('nothing') == nil"), "true");
  // requests() returns what was asked of the host since the last call and clears it, so each check
  // covers the lines just above it.
  EXPECT_EQ(t.requests(), "");  // no data row: nothing asked of the host

  // The host's answer for the owner slot; the new actor must take it over as _slot_id.
  t.world().actor_slot = 4;
  t.run("a = base.actor('fire', -3)");
  EXPECT_EQ(t.requests(), "create_actor(\"fire\", false)");
  EXPECT_EQ(t.eval("tostring(a)"), "{actor|1|fire|particle");
  EXPECT_EQ(t.eval("a.type .. ' ' .. a._slot_id .. ' ' .. a._server_id"), "actor 4 -3");
  EXPECT_EQ(t.eval("base.actor_info().server_actor_map[-3] == a"), "true");
  EXPECT_EQ(t.eval("base.actor_info().actor_map[1] == a"), "true");
  // Both maps have to let go of the actor. An entry left under the server id would hand out a
  // destroyed actor.
  t.run("a:destroy()");
  EXPECT_EQ(t.requests(), "remove_actor(1)");
  EXPECT_EQ(t.eval("base.actor_info().server_actor_map[-3] == nil and "
                   "base.actor_info().actor_map[1] == nil"),
            "true");

  t.run("b = base.actor('mage', nil, true)");
  EXPECT_EQ(t.requests(), "create_actor(\"mage\", true)");
  // The host is still asked but gives no actor. base.actor must then return nil and must not
  // register server id 9.
  t.world().refuse_actors = true;
  EXPECT_EQ(t.eval("base.actor('fire', 9) == nil and base.actor_info().server_actor_map[9] == nil"),
            "true");
  EXPECT_EQ(t.requests(), "create_actor(\"fire\", false)");
}

TEST(Actors, MethodsBecomeHostRequests) {
  // Rules the rows keep: setting the slot the actor already has sends nothing, a missing z becomes
  // 0.0, and attach_to takes a whole number or a table with _id. A nil, string, fractional or own
  // target sends no request.
  struct Case {
    const char* call;
    const char* requests;
  } cases[] = {
      {"a:destroy(true)", "remove_actor(1, true)"},
      {"a:remove()", "remove_actor(1)"},
      {"a:set_owner(0)", ""},  // the slot it has
      {"a:set_owner(2) a:set_owner(2)", "set_actor_owner(1, 2)"},
      {"a:set_shadow(1)", "set_actor_shadow(1, true)"},
      {"a:set_position(1, 2.5, 3)", "set_actor_location(1, 1.0, 2.5, 3.0, true)"},
      {"a:set_position(base.point(4, 5))", "set_actor_location(1, 4.0, 5.0, 0.0, true)"},
      {"a:set_ground_z(7)", "set_actor_ground_z(1, 7.0)"},
      {"a:set_rotation(0, 90, 180)", "set_actor_rotation(1, 0.0, 90.0, 180.0)"},
      {"a:set_scale(2)", "set_actor_scale(1, 2.0, true)"},
      {"a:set_asset('x.mdl')", "set_actor_asset(1, \"x.mdl\")"},
      {"a:play()", "play_actor(1)"},
      {"a:play_animation('walk')", "play_actor(1, \"walk\", false, 1.0)"},
      {"a:play_animation('run', {loop = true, speed = 2})", "play_actor(1, \"run\", true, 2.0)"},
      {"a:stop() a:stop(true)", "stop_actor(1, false) | stop_actor(1, true)"},
      {"a:pause() a:resume()", "pause_actor(1) | resume_actor(1)"},
      {"a:set_volume(0.5)", "set_actor_volume(1, 0.5)"},
      {"a:attach_to(5, 'hand') a:attach_to({_id = 6})",
       "attach_to_socket(1, 5, \"hand\") | attach_to_socket(1, 6)"},
      {"a:attach_to(nil) a:attach_to('5') a:attach_to(1.5) a:attach_to(a)", ""},
  };
  for (const auto& c : cases) {
    WorldState t;
    t.run("a = base.actor('fire')");
    // Throws away the creation request, so the row sees just its own calls. The fresh state also
    // makes the actor's id 1 in each row.
    t.requests();
    t.run(c.call);
    EXPECT_EQ(t.requests(), c.requests) << c.call;
  }
  WorldState t;
  t.run("a = base.actor('fire') a:attach_to(nil) a:attach_to(a)");
  EXPECT_EQ(t.lines(host::Level::error),
            (std::vector<std::string>{"attach to target nil.", "cannot attach actor to iteself."}));
}

TEST(Actors, HeldWeaklyByHostIdAndStronglyByServerId) {
  WorldState t;
  // Nothing in the script keeps either actor. The first can be collected, while the second
  // survives through the map keyed by server id.
  t.run("base.actor('fire') base.actor('fire', 7) collectgarbage() collectgarbage()");
  EXPECT_EQ(t.eval("base.actor_info().actor_map[1] == nil"), "true");
  // This would also hold if both sides were nil, so the check after it makes sure the actor is
  // really there.
  EXPECT_EQ(t.eval("base.actor_info().actor_map[2] == base.actor_info().server_actor_map[7]"),
            "true");
  EXPECT_EQ(t.eval("base.actor_info().actor_map[2] ~= nil"), "true");
}

TEST(Actors, AnimationEventsMakeAndDestroyChildActors) {
  WorldState t;
  // fire reaches its children through its Model link: that row's ActorArray names four actor rows,
  // and each row names the events that create and destroy it. A row without a destruction event,
  // an empty socket and missing offsets are covered as well.
  t.run(R"(
    base.eff.init_cache({dict = {
      fire = {Model = '$$m.model.mage'},
      ['$$m.model.mage'] = {ActorArray = {'$$m.actor.a', '$$m.actor.b', '$$m.actor.c', '$$m.actor.none'}},
      ['$$m.actor.a'] = {EventCreationModel = 'cast', EventDestructionModel = 'done',
                         SocketName = 'hand', Offset = {X = 1, Y = 2, Z = 3}, Rotation = {Z = 90}},
      ['$$m.actor.b'] = {EventCreationModel = 'cast', EventDestructionModel = 'later', SocketName = ''},
      ['$$m.actor.c'] = {EventCreationModel = 'other'},
      ['$$m.actor.none'] = {EventCreationModel = 'cast'},
    }, user_data = {}})
    parent = base.actor('fire')
  )");
  t.requests();
  t.host_calls("on_actor_event", 1, "cast", "attack");
  // The order of the requests is part of the check. An empty SocketName leaves the socket out, and
  // a missing Offset or Rotation is sent as zeros. c waits for another event; the row named none
  // matches cast but leads to no request.
  EXPECT_EQ(t.requests(),
            "create_actor(\"$$m.actor.a\", false) | attach_to_socket(2, 1, \"hand\") | "
            "set_actor_location(2, 1.0, 2.0, 3.0, true) | set_actor_rotation(2, 0.0, 0.0, 90.0) | "
            "play_actor(2) | "
            "create_actor(\"$$m.actor.b\", false) | attach_to_socket(3, 1) | "
            "set_actor_location(3, 0.0, 0.0, 0.0, true) | set_actor_rotation(3, 0.0, 0.0, 0.0) | "
            "play_actor(3)");
  // The count is followed by the ids: two children, 2 and 3, with no gap for the entries that made
  // none.
  EXPECT_EQ(t.eval("#parent.actors .. ' ' .. parent.actors[1]._id .. ' ' .. parent.actors[2]._id"),
            "2 2 3");

  t.host_calls("on_actor_event", 1, "done", "attack");
  EXPECT_EQ(t.requests(), "remove_actor(2)");
  // The list closes up after a removal, so child 3 moves to index 1.
  EXPECT_EQ(t.eval("#parent.actors .. ' ' .. parent.actors[1]._id"), "1 3");
  t.host_calls("on_actor_event", 1, "done", "attack");  // the destroyed child is not asked again
  EXPECT_EQ(t.requests(), "");

  t.host_calls("on_actor_destroy", 3);  // the host removed the other child
  // Even when the host reports the destruction, the script side runs its own destroy, here with
  // true as second argument, and the parent drops the child.
  EXPECT_EQ(t.requests(), "remove_actor(3, true)");
  EXPECT_EQ(t.eval("#parent.actors"), "0");
  t.host_calls("on_actor_event", 99, "cast", "attack");  // no such actor
  t.host_calls("on_actor_event", 1, "cast", "");         // a sound event
  EXPECT_EQ(t.requests(), "");
}

TEST(EditorObjectData, HandedOverOnceAndReadByLink) {
  WorldState t;
  EXPECT_EQ(t.eval("base.eff.has_cache_init()"), "false");
  // Reading before the data is handed over gives nil and must not raise.
  EXPECT_EQ(t.eval("base.eff.cache('$$a.b') == nil"), "true");
  // The second init_cache offers empty tables and must be ignored, otherwise the reads below would
  // find nothing.
  t.run(R"(
    first = {dict = {['$$m.unit.x'] = {hp = 1}, ['$$m.unit.y'] = {hp = 2}}, user_data = {['$$m.unit.x'] = 'u'}}
    base.eff.init_cache(first)
    base.eff.init_cache({dict = {}, user_data = {}})
  )");
  EXPECT_EQ(t.eval("base.eff.has_cache_init() and base.eff.original_data() == first"), "true");
  EXPECT_EQ(t.eval("base.eff.cache('$$m.unit.x').hp .. base.eff.user_data('$$m.unit.x')"), "1u");
  // The sibling is found by swapping the last part of the link: x in $$m.unit.x becomes y, whose
  // hp is 2.
  EXPECT_EQ(t.eval("base.eff.find_sibling('$$m.unit.x', 'y').hp"), "2");

  // A link splits at its last dot, so $$m.unit.x gives $$m.unit and x. It needs the leading $$ and
  // text on both sides of that dot.
  struct Case {
    const char* link;
    const char* parts;
  } cases[] = {
      {"$$m.unit.x", "$$m.unit|x"}, {"$$a.b", "$$a|b"},  {"$$.b", "none"},
      {"m.unit.x", "none"},         {"$$mx", "none"},    {"$$m.", "none"},
  };
  for (const auto& c : cases) {
    const std::string link = std::string("'") + c.link + "'";
    // The wrapper turns two results into one text and a missing namespace into "none", so one
    // comparison serves both kinds of row.
    EXPECT_EQ(t.eval("(function(a, b) return a and a .. '|' .. b or 'none' end)(base.eff.get_namespace(" +
                     link + "))"),
              c.parts)
        << c.link;
    if (std::string(c.parts) == "none") {
      // select('#') counts results: a bad link must return no value at all, which is not the same
      // as one nil.
      EXPECT_EQ(t.eval("select('#', base.eff.find_sibling(" + link + ", 'y'))"), "0") << c.link;
    }
  }
}

}  // namespace
