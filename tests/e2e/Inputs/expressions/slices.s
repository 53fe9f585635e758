proc Main()
  integer x
  string s[20], t[20]
  x = 2
  s = "abcdef"
  t = s[2]
  t = s[2:3]
  t = s[2..4]
  t = s[5..3]
  t = s[x..4]
end
