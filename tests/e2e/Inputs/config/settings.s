// The settings of a user interface: one of each kind of value, with a constant of the
// section, one from outside it and a directive inside it.
#define WIDE 1
constant Base = 2
config
  constant Step = 2
#if WIDE
  TabWidth = Base + Step
#endif
  Beep = False
  BackupExt = ".old"
  VarTabs = tabset("5 9")
  MouseBlockType = _column_
  KbdPath = "c:\keys"
  DefaultExt = "S SI"
  PrintCopies = 65535
endconfig
proc Main()
  Toggle(Beep)
end
