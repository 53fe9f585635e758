proc Main()
  integer i, n
  n = 0
  for i = 1 to 5
    if i == 2
      continue
    endif
    n = n + i
  endfor
  do 3 times
    continue
  enddo
end
