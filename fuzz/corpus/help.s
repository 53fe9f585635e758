$ help and data
$ aab
$ cccc
forward datadef Later
helpdef Tips
  title = "Tips"
  x = 3
  height = 2
  "aaaaaaaaaaaaaaaaaaaa"
  ""
  "zz" + "-"
end Tips
proc Main()
  QuickHelp(Tips)
  InsertData(Later)
end
datadef Later
#if 1
  "one"
#endif
end
