proc Main()
  integer x, y
  x = 2 + 3 * 4
  y = 7 / 0
  y = 7 mod 0
  y = 1 shl 33
  y = -8 shr 1
  y = not 5
  y = ~0
end
