proc Main()
  integer n
  n = 2
  Message("a";"b")
  Message("x")
  Message(n)
end
