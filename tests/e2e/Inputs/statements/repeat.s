proc Main()
  integer x
  x = 1
  repeat
    x = x + 1
  until x == 5
end
