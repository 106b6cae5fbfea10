-- The tables of the host's test hook as JSON text.
local host = require 'host'

local tables = table.pack(host.test_hook())
print('table count:', tables.n)
for i = 1, tables.n do
    print(base.json.encode(tables[i]))
end
