/* comment */ // line
"string" 'other' 0x10 10h 101b <Alt X>
 a<=b x==y 1..5 a.b _QUIET_ _NOSUCH_
