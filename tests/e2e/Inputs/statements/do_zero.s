proc Main()
  integer x
  x = 0
  do 0 times
    x = x + 1
  enddo
end
