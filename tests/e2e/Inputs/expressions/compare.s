proc Main()
  integer b
  string s[10]
  s = "abc"
  b = "abc" < "abd"
  b = "ab" < "abc"
  b = "abc" > "abd"
  b = "b" < s
  b = chr(b) < s
  b = chr(b) == "a"
  b = s <> "a"
end
