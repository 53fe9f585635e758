proc Main()
  Message("hi")
end
