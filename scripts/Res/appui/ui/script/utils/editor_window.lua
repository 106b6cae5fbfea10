-- The desktop editor host's main window, for the demonstrations whose top
-- bar moves it. Where no editor host is present (any state but the
-- editor's) there is none: one warning says so and the callers go on
-- without moving a window.
local editor_window = {}

-- Whether the editor host is present.
function editor_window.present()
    return type(rawget(_G, 'ImportVornContext')) == 'function'
end

-- The main window, or nothing (after one warning naming `who`).
function editor_window.main_window(who)
    if not editor_window.present() then
        log.warn(who .. ': no editor host here, so no window drag and no editor modules')
        return nil
    end
    local context = ImportVornContext()
    return context.GetMainWindow()
end

-- The event record of a top bar that moves the window: a press starts
-- the drag and the release over the bar (its click) ends it.
function editor_window.drag_events(window)
    if not window then return nil end
    return {
        on_mouse_down = function() window:on_begin_drag() end,
        on_click = function() window:on_end_drag() end,
    }
end

return editor_window
