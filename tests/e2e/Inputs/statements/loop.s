proc Main()
  integer x
  x = 1
  loop
    x = x + 1
    if x == 5
      break
    endif
  endloop
end
