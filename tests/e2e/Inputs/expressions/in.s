proc Main()
  integer x, y
  x = 4
  y = x in 1, 3..5
end
