proc Main()
  integer x
  x = 4
  case x
    when 1, 2
      x = 0
    when 3..5
      x = 1
    otherwise
      halt
  endcase
end
