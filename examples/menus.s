$ menus: a menu bar with its pull-down menus, and the keys they show
$ Compile with: kc32 menus.s
/*
 * A menu is a list of items, each a text with an optional hot key (the letter after "&")
 * and what choosing it does. A menu bar lists the menus it opens. The editor shows, next to
 * an item, the key that runs the same command, so the keys below appear in the menus.
 */

integer ShowNumbers = 1

// Keys of the editing window; the File menu shows <Ctrl S> next to "Save".
<Ctrl S>        SaveFile()
<Ctrl O>        EditFile()
<Alt X>         Exit()

// Runs two commands: a menu item with the same call shows the same key.
proc SaveAndQuit()
  SaveFile()
  QuitFile()
end

<Ctrl K><X>     SaveAndQuit()

forward menu Options()

menu File()
  title = "File"
  "&Open...", EditFile()
  "&Save", SaveFile(), closeafter, "Write the file to disk"
  "Save && &Quit", SaveAndQuit()
  "", , divide
  "E&xit", Exit()
end

proc ToggleNumbers()
  ShowNumbers = not ShowNumbers
end

// The items of a menu with check boxes are enabled and ticked by expressions the editor
// evaluates each time the menu opens.
menu Options()
  title = "Options"
  checkboxes
  history
  "Line &numbers" [ShowNumbers : 3], ToggleNumbers(), dontclose
  "&Block marked" [isBlockMarked() : 3], , skip
end

menubar MainMenu()
  "&File", File()
  "&Options", Options(), , "Settings of this session"
end

proc Main()
  SetMenuBar(MainMenu)
end
