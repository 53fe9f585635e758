proc Main()
  integer x
  x = 1
  loop
    while x < 5
      break
    endwhile
  endloop
  loop
    loop
      break
    endloop
  endloop
end
