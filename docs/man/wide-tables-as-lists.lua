-- Turns the tables of a manual page that do not fit an 80-column terminal
-- into definition lists: tbl cannot wrap a long code word in a narrow column,
-- so a wide table would overflow. Pandoc gives a table relative column widths
-- exactly when its rows are too long for one line each; those become one
-- entry per row, the first cell as the term and every other cell as a
-- paragraph, "Header: cell" where there are several. Narrow tables stay
-- tables.

local function is_wide(tbl)
  for _, spec in ipairs(tbl.colspecs) do
    if type(spec[2]) == "number" then
      return true
    end
  end
  return false
end

local function cell_inlines(cell)
  local inlines = pandoc.List()
  for _, block in ipairs(cell.contents) do
    if block.content then
      if #inlines > 0 then
        inlines:insert(pandoc.Space())
      end
      inlines:extend(block.content)
    end
  end
  return inlines
end

local function row_entry(row, headers)
  local lines = {}
  for i = 2, #row.cells do
    local line = pandoc.List()
    if #row.cells > 2 then
      line:extend({pandoc.Emph(headers[i]), pandoc.Str(":"), pandoc.Space()})
    end
    line:extend(cell_inlines(row.cells[i]))
    table.insert(lines, pandoc.Para(line))
  end
  return {cell_inlines(row.cells[1]), {lines}}
end

function Table(tbl)
  if not is_wide(tbl) then
    return nil
  end
  local headers = {}
  for i, cell in ipairs(tbl.head.rows[1].cells) do
    headers[i] = cell_inlines(cell)
  end
  local entries = {}
  for _, body in ipairs(tbl.bodies) do
    for _, row in ipairs(body.body) do
      table.insert(entries, row_entry(row, headers))
    end
  end
  return pandoc.DefinitionList(entries)
end
