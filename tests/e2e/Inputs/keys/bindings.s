proc Top()
  BegLine()
end
<F1> BegLine()
<F2> Top()
<F3> BegLine()
     EndLine()
<Ctrl K><F1> EndLine()
<Ctrl K> Undo()
<F1> BegLine()
<HelpLine> "Help text"
<F4>
keydef Empty
end
