// A menu whose options and items touch every part of the menu record.
forward proc Later()
proc Early()
end
menu Tools()
  title = "Tools"
  width = 12
  x = 3
  y = 0
  history = 2
  checkboxes
  "&Undo", Undo()
  "Save && Exit", SaveFile(), closeafter, "Writes"
  "Tab\&Go" [NumFiles() : 4], Early()
  "", , divide
  "L&ater" [CurrFilename() : -2], Later(), skip
  "Flag", Exit(), NumFiles()
end
proc Later()
end
proc Main()
  Tools()
end
