proc Main()
  integer x
  x = 1
  if not x
    x = 0
  endif
end
