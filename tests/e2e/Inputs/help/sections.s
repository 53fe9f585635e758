// Two help sections, a procedure that uses them and two data sections declared ahead.
forward datadef Table
forward datadef Empty

helpdef Plain
  "aaaa"
  ""
  "b-c"
end

helpdef Opts
  title = "Hi"
  x = 5
  height = 2
  "zz-" + "zz"
end Opts

proc Main()
  QuickHelp(Plain)
  QuickHelp(Opts)
  InsertData(Table)
  InsertData(Empty)
end

datadef Table
  "abcdefghijklmn"
  "nmlkjihgfedcba"
#if 1
  "zz"
#endif
  "aaaaaaaaaaaaaaaaaaaa"
end

datadef Empty
end
