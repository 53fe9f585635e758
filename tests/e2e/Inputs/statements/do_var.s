proc Main()
  integer x, n
  n = 2
  x = 0
  do n times
    x = x + 1
  enddo
end
