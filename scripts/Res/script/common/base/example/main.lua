-- The runner of the self-checking examples: starts every example at once,
-- each as a promise, joins them and logs how the join ended.
local co = coroutine

function base.unit_test(modules)
    co.async(function()
        local promises = {}
        for _, module in ipairs(modules) do
            local names = {}
            for name in pairs(module) do names[#names + 1] = name end
            table.sort(names)
            for _, name in ipairs(names) do
                local example = module[name]
                promises[#promises + 1] = co.as_promise(function()
                    log.info(string.format('unit test [%s] begin', name))
                    example()
                    log.info(string.format('unit test [%s] finish', name))
                end)
            end
        end
        local value, err = co.multi_promise(promises, 'any_failed', 20000):co_get()
        log.info('unit test multi_pro finish', value, err)
    end)
end
