$ kc32 example: a dollar line is kept as the macro's description
$ and further dollar lines are collected after it
