--disk-time: at the end, the drive-time model's total of the session's
work, one line on standard error: here a CLEARAST (which also checks the
alternate area with four patterns written and read back) and a FORMAT ALL
of a 30 x 4 disk, each track's format a turn at 3600 rpm.
@sh rivuzaz-disk create disk.img --cylinders 30 --heads 4
@sh cp "$SRC/commands/testdata/cmd_disks.cnf" RIVUZAZ.CNF
@args --disk0 disk.img --disk-time
@stdin



1


CLEARAST
FORMAT ALL
YES
EXIT
@stdout
@include banner
@include setup_cmd_disks
@include help
Cmd: 
Cmd: Are you sure (YES/NO) [NO]: 
Formatting logical drive 0...
\rCyl:   0\rCyl:   1\rCyl:   2\rCyl:   3\rCyl:   4\rCyl:   5\rCyl:   6\rCyl:   7
Formatting logical drive 1...
\rCyl:   8\rCyl:   9\rCyl:  10\rCyl:  11\rCyl:  12\rCyl:  13\rCyl:  14\rCyl:  15
Formatting logical drive 2...
\rCyl:  15\rCyl:  16\rCyl:  17\rCyl:  18\rCyl:  19\rCyl:  20\rCyl:  21\rCyl:  22\rCyl:  23\rCyl:  24\rCyl:  25\rCyl:  26\rCyl:  27\rCyl:  28\rCyl:  29
Cmd: \
@stderr
rivuzaz: emulated drive time 0:00:04
@status 0
