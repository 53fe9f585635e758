$ textutil: line, word and text helpers for everyday editing
$ Compile with: kc32 textutil.s
/*
 * A small macro set that shows the whole statement and expression language of Kel:
 * variables and constants, procedures with value and reference parameters, every loop,
 * case selections, string slices, built-in commands and conditional compilation.
 */

#include ["textstr.inc"]

#define TABWIDTH 4
#ifndef VERBOSE
#define VERBOSE 0
#endif

constant kNone, kWord, kNumber, kBlank          // token kinds: 0 .. 3
constant kMaxWords = 200
string markText[] = "*"

string separators[] = " ,;:.!?"
string lastReport[80] = ""
integer runs = 0

// Truth value: is `ch` a character that ends a word?
integer proc IsSeparator(integer ch)
  integer i
  for i = 1 to length(separators)
    if asc(separators[i]) == ch
      return(True)
    endif
  endfor
  return(False)
end IsSeparator

// The kind of the character: word, number or blank.
integer proc CharKind(integer ch)
  case ch
    when asc("0")..asc("9")
      return(kNumber)
    when asc("a")..asc("z"), asc("A")..asc("Z"), asc("_")
      return(kWord)
    when 32, 9
      return(kBlank)
    otherwise
      return(kNone)
  endcase
  return(kNone)
end CharKind

// Number of words in a text.
integer proc CountWords(string text)
  integer i, words, insideWord
  words = 0
  insideWord = False
  i = 1
  while i <= length(text)
    if IsSeparator(asc(text[i]))
      insideWord = False
    elseif not insideWord
      insideWord = True
      words = words + 1
    endif
    i = i + 1
  endwhile
  return(words)
end CountWords

// Copies `text` into `result` with runs of blanks squeezed to one.
proc SqueezeBlanks(string text, var string result)
  integer i, blank
  result = ""
  blank = False
  for i = 1 to length(text)
    if text[i] == " "
      if not blank
        result = result + " "
      endif
      blank = True
    else
      result = result + text[i]
      blank = False
    endif
  endfor
end SqueezeBlanks

// The text reversed.
string proc Reversed(string text)
  string out[255]
  integer i
  out = ""
  i = length(text)
  repeat
    if i > 0
      out = out + text[i]
    endif
    i = i - 1
  until i <= 0
  return(out)
end Reversed

// The text with its first `n` characters dropped, and the slice forms side by side.
string proc DropFront(string text, integer n)
  string head[80], middle[80], tail[80]
  if n >= length(text)
    return("")
  endif
  head = text[1:n]
  middle = text[n + 1..length(text)]
  tail = SubStr(text, n + 1, length(text) - n)
  if middle <> tail
    Warn("slices disagree: ", head)
  endif
  return(middle)
end DropFront

// Integer arithmetic with folding, shifts and bit operations.
integer proc Checksum(string text)
  integer sum, i, ch
  sum = 0
  i = 0
  do length(text) times
    i = i + 1
    ch = asc(text[i])
    sum = ((sum shl 5) + sum + ch) & 0x7FFFFFFF
    sum = sum ^ (ch shr 2) | 0
  enddo
  return(sum mod 65521)
end Checksum

// The larger and smaller of two values, with iif, min and max.
integer proc Clamp(integer value, integer low, integer high)
  integer result
  result = max(low, min(value, high))
  if iif(value < low, True, False) or value > high
    runs = runs + 1
  endif
  return(result)
end Clamp

// Walks the lines of the buffer and counts its words.
integer proc WordsInBuffer()
  integer total, line, lines
  string text[255]
  total = 0
  lines = NumLines()
  PushPosition()
  BegFile()
  line = 1
  loop
    text = GetText(1, CurrLineLen())
    total = total + CountWords(text)
    if not Down()
      break
    endif
    line = line + 1
    if line > lines
      break
    endif
  endloop
  PopPosition()
  return(total)
end WordsInBuffer

// Indents the current line by TABWIDTH blanks, or takes one level off.
proc Indent(integer outwards)
  integer n
  BegLine()
  if outwards
    n = 0
    while n < TABWIDTH and isWhite()
      DelChar()
      n = n + 1
    endwhile
  else
    do TABWIDTH times
      InsertText(" ")
    enddo
  endif
end Indent

// Marks every line that is longer than `limit`, from the bottom up.
integer proc MarkLongLines(integer limit)
  integer line, marked
  marked = 0
  PushPosition()
  EndFile()
  for line = NumLines() downto 1 by 1
    GotoLine(line)
    if CurrLineLen() > limit
      EndLine()
      InsertText(markText)
      marked = marked + 1
      continue
    endif
  endfor
  PopPosition()
  return(marked)
end MarkLongLines

// Looks for the first digit in the current line; jumps out with goto when found.
integer proc FirstDigitColumn()
  integer col
  BegLine()
  col = 1
  while col <= CurrLineLen()
    if isDigit()
      goto found
    endif
    Right()
    col = col + 1
  endwhile
  return(0)
found:
  return(CurrCol())
end FirstDigitColumn

// Reports what the helpers found, with Message item lists.
proc Report(string title, integer words, integer marked)
  string text[80]
  text = title + ": " + str(words) + " words"
  if marked > 0
    text = text + ", " + str(marked) + " long lines"
  endif
  lastReport = text
  Message(text)
#if VERBOSE
  Message("checksum "; Checksum(text))
#endif
end Report

proc WhenLoaded()
  runs = 0
end

proc Main()
  integer words, marked, col
  string squeezed[255], sample[40] = "hello,   brave  new world"
  squeezed = ""
  SqueezeBlanks(sample, squeezed)
  words = WordsInBuffer()
  marked = MarkLongLines(Clamp(78, 40, 132))
  col = FirstDigitColumn()
  if col == 0 and CountWords(squeezed) <> 4
    Warn("unexpected sample")
  endif
  if Reversed("abc") <> "cba" or DropFront("abcdef", 2) <> "cdef"
    halt
  endif
  case CharKind(asc(sample[1]))
    when kWord
      Indent(False)
    when kNumber, kBlank
      Indent(True)
  endcase
  Report("textutil", words, marked)
  if Checksum(lastReport) == 0
    Message("empty report")
  endif
  if IsPalindrome("Never odd or even") and Occurrences("an", "banana") == 2
    Message(PaddedRight(Capitalized(sample), 30); LeadingNumber("42 apples", col))
  endif
end Main
