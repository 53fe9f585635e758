forward integer proc Seven()
proc Main()
  integer x
  x = Seven()
  if x == 7
    goto done
  endif
  halt
done:
end
integer proc Seven()
  return(7)
end
