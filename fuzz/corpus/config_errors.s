config
  constant Wide = 12
  TabWidth = Wide * 30
  MouseBlockType = _INCLUSIVE_
  LeftHandedMouse = 1
  KbdPath = "c:/keys/"
  FontName = "a much longer font name than the slot will take in"
  WordSet = chrset("a-z_")
  Beep = -1
  Cursor = 1
endconfig
proc Main()
  Set(TabWidth, Query(TabWidth) + 1)
  Toggle(Insert)
  Query(PickFilePath)
  Set(Attr, 3)
end
