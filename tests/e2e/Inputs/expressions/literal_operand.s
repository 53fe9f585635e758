proc Main()
  integer b
  b = ("abc" < "abd") + 1
  b = ("abc" > "abd") + 0
  b = ("abc" < "abd") - 1
  b = b + abs(-1)
end
