-- A plain reader of flat LNI text with Lua patterns: sections, and
-- `key = value` lines whose values are numbers, quoted texts or one-line
-- tables of numbers. The yardstick the packaging benchmark compares with.
return function(text)
  local records, current = {}, nil
  for line in text:gmatch('[^\n]+') do
    local name = line:match('^%[(.-)%]$')
    if name then
      current = {}
      records[name] = current
    else
      local key, value = line:match('^%s*([%w_]+)%s*=%s*(.-)%s*$')
      if key and current then
        local quoted = value:match("^'(.*)'$")
        if quoted then
          current[key] = quoted
        elseif value:sub(1, 1) == '{' then
          local list = {}
          for item in value:gmatch('[^{},%s]+') do list[#list + 1] = tonumber(item) end
          current[key] = list
        else
          current[key] = tonumber(value)
        end
      end
    end
  end
  return records
end
