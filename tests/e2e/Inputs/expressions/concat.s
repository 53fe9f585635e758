proc Main()
  string s[10], t[10]
  s = "ab" + "c" + "de"
  t = s + "xy" + s
end
