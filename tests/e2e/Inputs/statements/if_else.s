proc Main()
  integer x
  x = 1
  if x == 2
    x = 0
  else
    x = 1
  endif
end
