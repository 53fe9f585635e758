menu M()
  "", , skip
  [1 : 2]
  "A", Exit(),,,
end
menubar B()
  "A", M
