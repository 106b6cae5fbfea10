-- The lobby map shipped with the client: the package the main road
-- installs and starts. It only says that it runs.
print('lobby map: running in ' .. tostring(base ~= nil and 'a game state' or 'a bare state'))
