-- Waiting in script tests: the headless host's frames run, with real time
-- passing between them for the answers of threads and loopback servers,
-- until a condition holds.
local testhost = require 'testhost'

local waiting = {}

-- Runs frames until `done()` is true; false when it never became true
-- within `rounds` frames `pause_ms` apart (3000 and 1 unless given).
function waiting.frames_until(done, rounds, pause_ms)
    for _ = 1, rounds or 3000 do
        if done() then return true end
        testhost.wait_ms(pause_ms or 1)
        testhost.frame(20)
    end
    return done()
end

-- Whether a log line with exactly this text was written.
function waiting.logged(text)
    for _, line in ipairs(testhost.logs()) do
        if line.text == text then return true end
    end
    return false
end

return waiting
