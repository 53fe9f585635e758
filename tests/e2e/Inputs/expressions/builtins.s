proc P()
end
string proc Name(integer i)
  return ("n")
end
proc Main()
  integer n
  string s[10], r[10]
  n = 2
  s = "abcdef"
  AbandonFile()
  AbandonFile(1)
  r = SubStr(s, 3)
  HookDisplay(,,,P)
  SetMenuBar(n)
  r = Name(5)
end
