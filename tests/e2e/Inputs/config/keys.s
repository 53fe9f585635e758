// A user interface with key tables: the area records the tables section and "PromptKeys".
config
  Beep = 0
endconfig
<F1> BegLine()
keydef PromptKeys
  <Enter> EndLine()
end
proc Main()
end
