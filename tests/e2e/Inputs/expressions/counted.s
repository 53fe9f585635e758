proc Main()
  integer n
  n = 2
  Right(2)
  Right(n)
  Right(0)
  Right(-1)
  Right()
end
