-- The host's HTTP client, checking itself against the page the host names.
local check_module = require 'base.example.check'
local check, parts_of = check_module.check, check_module.parts
local host = require 'host'

local examples = {}

-- The callback form: the example waits for its reply, whose check fails it.
function examples.http_example1()
    local parts = parts_of()
    local output = host.output_stream()
    host.http_request({url = host.example_page(), output = output}, parts.part(function(code, status)
        if code == 0 and status == 200 then
            check(#output:read() > 400, 'http_example1: the page is longer than 400 bytes')
        else
            log.error(string.format('http_example1 error[%s]', code))
        end
    end))
    parts.join()
end

-- The coroutine form.
function examples.http_example2()
    local output = host.output_stream()
    local request = coroutine.co_wrap(host.http_request)
    local code, status = request({url = host.example_page(), output = output})
    if code == 0 and status == 200 then
        check(#output:read() > 200, 'http_example2: the page is longer than 200 bytes')
    else
        local message = string.format('http_example1 error[%s]', code)
        log.error(message)
        throw(message)
    end
end

return examples
