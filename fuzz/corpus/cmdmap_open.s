cmdmap Open
  prologue = Missing(
  [BegLine
    BegLine()
