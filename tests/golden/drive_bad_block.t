A sector flagged bad in its track's format but no longer in the table
(CLEARAST empties the table, and FORMAT was not run again): RDCHK reads it
as "Bad block detect" (080h in the error register) and appends it again.
@sh rivuzaz-disk create disk.img --cylinders 30 --heads 4
@sh cp "$SRC/commands/testdata/cmd_disks.cnf" RIVUZAZ.CNF
@sh printf '\n\n\n1\n\n\nCLEARAST\nFORMAT ALL\nYES\nEXIT\n' | rivuzaz --disk0 disk.img > prep.out 2> prep.err
@sh rivuzaz-disk defect disk.img 12 3 7 uncorrectable
@sh printf '\n\n\n1\n\n\nRDCHK 1\nEXIT\n' | rivuzaz --disk0 disk.img > mark.out 2> mark.err
@sh rivuzaz-disk defect disk.img 12 3 7 none
@args --disk0 disk.img
@stdin



1


CLEARAST
YES
RDCHK 1
EXIT
@check rivuzaz-disk show disk.img | grep -qx '  1 entries\|  1 entry'
@stdout
@include banner
@include setup_cmd_disks
@include help
Cmd: Are you sure (YES/NO) [NO]: 
Cmd: 
Checking logical drive 1...
\rCyl:   8\rCyl:   9\rCyl:  10\rCyl:  11\rCyl:  12
Bad sector at Cyl 12, Head 3, Sector 7: appended to AST
\rCyl:  13\rCyl:  14\rCyl:  15
Cmd: Marking sectors found in AST
@stderr
\aBad block detect error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	080h	011h	007h	00ch	000h	0a3h	051h
@status 0
