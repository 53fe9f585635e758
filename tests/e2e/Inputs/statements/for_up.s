proc Main()
  integer i, x
  x = 0
  for i = 1 to 10
    x = x + i
  endfor
end
