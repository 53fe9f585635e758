proc Main()
  string s[20], t[10]
  t = "ab"
  s[2] = t
  s[2:3] = t
  s[2..4] = t
  s[1..4] = t
end
