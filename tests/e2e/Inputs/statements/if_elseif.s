proc Main()
  integer x
  x = 1
  if x == 1
    x = 0
  elseif x == 2
    x = 1
  else
    halt
  endif
end
