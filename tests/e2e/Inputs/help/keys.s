config
  TabWidth = 4
endconfig
helpdef keyAssignments
  title = "Keys"
  "F1  Help"
end
helpdef Other
  "x"
end
