proc Main()
  integer i, x
  x = 0
  for i = 10 downto 1 by 2
    x = x + i
  endfor
end
