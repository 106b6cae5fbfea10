-- One row of the client spell table and one of the unit table, as table
-- text. A row the map's tables lack is reported with a warning.
local host = require 'host'
local table_writer = require 'Res/script/common/base/table_writer'

local function show(name, key)
    local row = host.read_table(name)[key]
    if type(row) == 'table' then
        log.info(table_writer(row))
    else
        log.warn(string.format('read_table: table [%s] has no row [%s]', name, key))
    end
end

show('ClientSpell', 'Fireball')
show('UnitData', 'Footman')
