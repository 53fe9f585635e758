// A menu bar whose items open menus, one of them declared ahead and defined after it.
forward menu Later()
menu File()
  "&Open", Exit()
end
menubar MainMenu()
  "&File", File()
  "&Edits", Later(), , "Edit text"
  "Wi&ndow", File()
end
menu Later()
  nokeys
  noescape
  "Go", Exit()
end
proc Main()
  SetMenuBar(MainMenu)
end
