proc Main()
  integer x
  x = 1
  if x == 1 or x == 2
    x = 0
  endif
end
