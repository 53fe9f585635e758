// Menus showing the keys bound to their items' actions.
proc Hello()
end
<Ctrl S> SaveFile()
<F2> Hello()
<Ctrl K><F1> Message("x")
keydef Other
  <Alt F5> SaveFile()
end
menu MainMenu()
  "&Hello", Hello()
  "&Save", SaveFile()
  "Two", Message("x")
  "E&xit", Exit()
end
menu Second()
  keydef = Other
  "&Save", SaveFile()
  "E&xit", Exit()
end
proc Main()
  Second()
end
