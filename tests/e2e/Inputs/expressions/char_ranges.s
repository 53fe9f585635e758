proc Main()
  integer x, y
  x = 66
  y = chr(x) in "ab".."cd"
  case chr(x)
    when "ab".."cd"
      y = 1
  endcase
  Message(str(y))
end
