// An editing macro for batch use: replaces "colour" by "color" everywhere, puts the heading
// lines (those starting with "#") in upper case, removes the lines marked DRAFT and adds a
// closing line with the number of replacements.
proc Main()
  integer n
  string text[255]
  n = lReplace("colour", "color", "g")
  BegFile()
  repeat
    if CurrLineLen() > 0 and GetText(1, 1) == "#"
      text = GetText(1, CurrLineLen())
      BegLine()
      DelToEol()
      InsertText(Upper(text))
    endif
  until not Down()
  while lFind("DRAFT", "g")
    DelLine()
  endwhile
  EndFile()
  AddLine("-- " + Str(n) + " replacements in " + Str(NumLines()) + " lines")
  Message(CurrFilename(), ": done")
end
