proc OnStart()
end
keydef Keys
  <F5> BegLine()
end
cmdmap Empty
end
cmdmap Map
  startup = OnStart()
  flags = 3
  keydef = Keys
  [BegLine]
    EndLine()
  [EndLine]
    OnStart()
  [Undo]
    BegLine()
    EndLine()
end Map
