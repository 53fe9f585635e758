forward menu Sub()
integer n = 2
<Ctrl K><F1> Message("x")
keydef Keys
  <F5> SaveFile()
end
menu Top()
  title = "T" + "op"
  #if 1
  history = n + 1
  #endif
  keydef = Keys
  command = Exit()
  colour
  "&A" [n : -3], Sub(), n * 2, "info"
  #define X 3
  "B&&\&C" ["s" : X], Message("x"), skip
  "", , divide
  "&D", , closeallafter
end Top
menubar MainMenu()
  history = 4
  width = 300
  "&Top", Top(), , "i"
  "&Sub", Sub()
end
menu Sub()
  x = 0
  nokeys
  "x"
end
