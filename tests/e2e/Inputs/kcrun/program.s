string gs[20] = "key"
integer counter = 0
constant Two = 2

integer proc Sq(integer x)
  return(x * x)
end

string proc Double(string s)
  return(s + s)
end

proc Bump(var integer n, var string t)
  n = n + 1
  t = t + "!"
end

public proc Twice()
  Message("twice ", Sq(Two) * 2)
end

proc Main()
  integer i, total, big
  string s[40], w[10]
  total = 0
  for i = 1 to 10
    total = total + Sq(i)
  endfor
  big = 0x7FFFFFFF
  big = big + 1
  Message("sum of squares ", total, ", 2^31 wraps to ", big)
  i = -7
  Message("-7/2=", i / 2, " -7 mod 2=", i mod 2, " -16 shr 2=", (i - 9) shr 2, " 1 shl 33=", 1 shl (i + 40))
  s = Double("ab")
  counter = 0
  Bump(counter, s)
  w = "keyboard"
  Message(s, " [", SubStr("keyboard", 4, 5), "] [", gs, "] [", w[1], "] [", Upper(gs[1..3]), "]")
  Message("<", 42:6, "> <", 42:-5, "> <", 255:4:"0":16, "> <", Str(255, 16), ">")
  Message("Pos ", Pos("y", "keyboard"), ", Val ", Val("123"), ", min ", min(Two, 9), ", max ", max(Two, 9), ", abs ", abs(i + 2))
  Message("in: ", (counter in 1, 3..5), " ", (Two in 3..5), ", iif: ", iif(counter == 1, "yes", "no"))
  Write("case:")
  for i = 2 to 5 by 2
    case i
      when 1
        Write(" one")
      when 2
        Write(" two")
      when 3..4
        Write(" four")
    endcase
  endfor
  case s
    when "x"
      WriteLine(" x")
    otherwise
      WriteLine(" other")
  endcase
  Warn("warned ", 7)
end
