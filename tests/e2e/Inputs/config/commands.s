// Set, Query and Toggle by name: through a slot, through a command, and a string query that
// is itself an argument.
proc Show(string t)
end
proc Main()
  integer i
  Set(TabWidth, 4)
  i = Query(TabWidth)
  Toggle(Beep)
  Set(BackupExt, "x")
  Show(Query(HelpFile))
  Query(Attr)
  Set(Attr, 7)
  Query(BlockBegCol)
  Query(UIFilename)
end
