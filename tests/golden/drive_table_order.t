Sectors with several error bits at once: the program takes the first
entry of its table that shares a bit, not the lowest bit. ID not found
with no data mark (011h) is "Record not found"; uncorrectable with no data
mark (041h) is "Uncorrectable data"; a corrected read whose error bit is
also set is "Correctable data", which a surface check counts as bad.
@sh rivuzaz-disk create disk.img --cylinders 30 --heads 4
@sh cp "$SRC/commands/testdata/cmd_disks.cnf" RIVUZAZ.CNF
@sh printf '\n\n\n1\n\n\nCLEARAST\nFORMAT ALL\nYES\nEXIT\n' | rivuzaz --disk0 disk.img > prep.out 2> prep.err
@sh rivuzaz-disk defect disk.img 9 1 3 no-id+no-dam
@sh rivuzaz-disk defect disk.img 11 0 8 uncorrectable+no-dam
@sh rivuzaz-disk defect disk.img 14 2 0 correctable+uncorrectable
@args --disk0 disk.img
@stdin



1


RDCHK 1
EXIT
@stdout
@include banner
@include setup_cmd_disks
@include help
Cmd: 
Checking logical drive 1...
\rCyl:   8\rCyl:   9
Bad sector at Cyl 9, Head 1, Sector 3: appended to AST
\rCyl:  10\rCyl:  11
Bad sector at Cyl 11, Head 0, Sector 8: appended to AST
\rCyl:  12\rCyl:  13\rCyl:  14
Bad sector at Cyl 14, Head 2, Sector 0: appended to AST
\rCyl:  15
Cmd: Marking sectors found in AST
@stderr
\aRecord not found error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	011h	000h	003h	009h	000h	0a1h	051h
\aUncorrectable data error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	041h	000h	008h	00bh	000h	0a0h	051h
\aCorrectable data error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	040h	000h	000h	00eh	000h	0a2h	055h
@status 0
