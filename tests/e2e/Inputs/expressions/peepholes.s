proc Main()
  integer x, y
  x = 5
  y = x + 0
  y = x + 1
  y = x - 1
  y = x + 2
  y = x == 0
  y = x <> 0
end
