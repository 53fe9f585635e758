proc Main()
  string s[32], t[32]
  s = chrset("a-c")
  t = tabset("1 9 17")
  s = chrset(t)
end
