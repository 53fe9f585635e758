proc Main()
  integer x
  x = 1
  while x < 5
    x = x + 1
  endwhile
end
