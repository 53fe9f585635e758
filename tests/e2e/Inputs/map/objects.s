// One object of each kind that a map file lists, with sizes that follow from the code.
integer counter = 5
string title[10] = "map"
proc Helper()
end
public proc Main()
  string s[10]
end
<Alt X> Exit()
keydef Other
  <F5> SaveFile()
end
menu Tools()
  "Quit", Exit()
end
