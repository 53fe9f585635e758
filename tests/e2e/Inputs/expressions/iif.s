proc Main()
  integer x, y
  string s[5]
  x = 2
  y = iif(x > 1, 2, 3)
  s = iif(x, "a", "bc")
end
