FORMAT ALL with SKEW 3 stops at a track of unit 1 that will not format,
leaving the rest of unit 1 and all of unit 2 as they were (interleave 7).
@sh rivuzaz-disk create disk.img --cylinders 30 --heads 4
@sh cp "$SRC/commands/testdata/cmd_disks.cnf" RIVUZAZ.CNF
@sh printf '\n\n\n1\n\n\nCLEARAST\nFORMAT ALL\nYES\nEXIT\n' | rivuzaz --disk0 disk.img > prep.out 2> prep.err
@sh rivuzaz-disk defect disk.img 11 2 all write-fault
@args --disk0 disk.img
@stdin



1


SKEW 3
FORMAT ALL
YES
EXIT
@check rivuzaz-disk show disk.img > show.txt && grep -qx '  cylinder 0 head 2 to cylinder 11 head 1: interleave 3' show.txt && grep -qx '  cylinder 11 head 2 to cylinder 29 head 3: interleave 7' show.txt
@stdout
@include banner
@include setup_cmd_disks
@include help
Cmd: 
Cmd: Are you sure (YES/NO) [NO]: 
Formatting logical drive 0...
\rCyl:   0\rCyl:   1\rCyl:   2\rCyl:   3\rCyl:   4\rCyl:   5\rCyl:   6\rCyl:   7
Formatting logical drive 1...
\rCyl:   8\rCyl:   9\rCyl:  10\rCyl:  11
Cmd: \
@stderr
\aWrite fault error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	000h	011h	00eh	00bh	000h	0a2h	070h
\aFormat error - aborting
@status 0
