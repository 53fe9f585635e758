keydef Inner
  <Ctrl Q><X>  EndLine()
  <Ctrl Q><X>  BegLine()
  <Ctrl Q>     Undo()
  <HelpLine>   "text " + "more"
  <Alt F1><HelpLine> "second"
end Inner
forward keydef Later
cmdmap Map
  default = BegLine()
  flags = 1 + 2
  keydef = Later
  [BegLine]
  [EndLine]
    Message("x")
    Undo()
end
keydef Later
end
<F1>
<F2> BegLine()
<F2> EndLine()
<0x1070> Undo()
<F1><F2><F3> Undo()
< > BegLine()
<Ctrl Shift F1>
