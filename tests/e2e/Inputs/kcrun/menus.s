integer Numbers = 1
proc Show(string what)
  Message(what, " numbers=", Numbers)
end
proc SwapNumbers()
  Numbers = not Numbers
  Show("toggled")
end
menu Edit()
  "&Upper", Show("upper")
  "Nu&mbers" [Numbers : 3], SwapNumbers()
  "Heading", , skip
end
menu View()
  noescape
  "&Wide", Message("wide")
end
menubar MainMenu()
  "&Edit", Edit()
  "&View", View()
end
proc Main()
  integer r
  r = Edit()
  Message("Edit gave ", r)
end
