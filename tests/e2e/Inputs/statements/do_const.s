proc Main()
  integer x
  x = 0
  do 3 times
    x = x + 1
  enddo
end
