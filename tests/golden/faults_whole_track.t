A whole track goes bad (every sector uncorrectable): RDCHK lists its 17
sectors, and EXIT marks the track with the interleave FORMAT gave it,
since no pair of its sectors is left to measure one on, and writes the
table. A later session finds the 17 entries and checks in silence.
@sh rivuzaz-disk create disk.img --cylinders 30 --heads 4
@sh printf 'SMALL 30x4:29:15:29:3:5:2\n30:0:1\n30:1:2\n-1:0:4\n0\n' > RIVUZAZ.CNF
@sh printf '\n\n\n1\n\n\nCLEARAST\nFORMAT ALL\nYES\nEXIT\n' | rivuzaz --disk0 disk.img > prep.out 2> prep.err
@sh rivuzaz-disk defect disk.img 10 0 all uncorrectable
@args --disk0 disk.img
@stdin



1


RDCHK 1
EXIT
@check rivuzaz-disk show disk.img > show.txt && grep -qx '  cylinder 10 head 0: interleave 7, bad-block IDs: 0 5 10 15 3 8 13 1 6 11 16 4 9 14 2 7 12' show.txt && grep -qx '  17 entries' show.txt
@check printf '\n\n\n1\n\n\nRDCHK 1\nEXIT\n' | rivuzaz --disk0 disk.img > again.out 2> again.err && [ ! -s again.err ] && ! grep -q 'Bad sector' again.out
@stdout
@include banner
Hexadecimal base address of controller I/O ports [300]: 
Testing Hard Disk Controller

How many drives are attached to your Hard Disk Controller [1]: 
Disk configuration filename [RIVUZAZ.CNF]: Drive Selection Menu
	 1	SMALL 30x4      
Enter drive selection code for unit 0: 
Update Hard Disk driver file (Y/N) [NO]: 
Update Power Down program file (Y/N) [NO]: 
@include help
Cmd: 
Checking logical drive 1...
\rCyl:   8\rCyl:   9\rCyl:  10
Bad sector at Cyl 10, Head 0, Sector 0: appended to AST

Bad sector at Cyl 10, Head 0, Sector 1: appended to AST

Bad sector at Cyl 10, Head 0, Sector 2: appended to AST

Bad sector at Cyl 10, Head 0, Sector 3: appended to AST

Bad sector at Cyl 10, Head 0, Sector 4: appended to AST

Bad sector at Cyl 10, Head 0, Sector 5: appended to AST

Bad sector at Cyl 10, Head 0, Sector 6: appended to AST

Bad sector at Cyl 10, Head 0, Sector 7: appended to AST

Bad sector at Cyl 10, Head 0, Sector 8: appended to AST

Bad sector at Cyl 10, Head 0, Sector 9: appended to AST

Bad sector at Cyl 10, Head 0, Sector 10: appended to AST

Bad sector at Cyl 10, Head 0, Sector 11: appended to AST

Bad sector at Cyl 10, Head 0, Sector 12: appended to AST

Bad sector at Cyl 10, Head 0, Sector 13: appended to AST

Bad sector at Cyl 10, Head 0, Sector 14: appended to AST

Bad sector at Cyl 10, Head 0, Sector 15: appended to AST

Bad sector at Cyl 10, Head 0, Sector 16: appended to AST
\rCyl:  11\rCyl:  12\rCyl:  13\rCyl:  14\rCyl:  15
Cmd: Marking sectors found in AST
@stderr
\aUncorrectable data error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	040h	000h	000h	00ah	000h	0a0h	051h
\aUncorrectable data error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	040h	000h	001h	00ah	000h	0a0h	051h
\aUncorrectable data error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	040h	000h	002h	00ah	000h	0a0h	051h
\aUncorrectable data error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	040h	000h	003h	00ah	000h	0a0h	051h
\aUncorrectable data error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	040h	000h	004h	00ah	000h	0a0h	051h
\aUncorrectable data error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	040h	000h	005h	00ah	000h	0a0h	051h
\aUncorrectable data error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	040h	000h	006h	00ah	000h	0a0h	051h
\aUncorrectable data error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	040h	000h	007h	00ah	000h	0a0h	051h
\aUncorrectable data error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	040h	000h	008h	00ah	000h	0a0h	051h
\aUncorrectable data error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	040h	000h	009h	00ah	000h	0a0h	051h
\aUncorrectable data error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	040h	000h	00ah	00ah	000h	0a0h	051h
\aUncorrectable data error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	040h	000h	00bh	00ah	000h	0a0h	051h
\aUncorrectable data error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	040h	000h	00ch	00ah	000h	0a0h	051h
\aUncorrectable data error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	040h	000h	00dh	00ah	000h	0a0h	051h
\aUncorrectable data error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	040h	000h	00eh	00ah	000h	0a0h	051h
\aUncorrectable data error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	040h	000h	00fh	00ah	000h	0a0h	051h
\aUncorrectable data error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	040h	000h	010h	00ah	000h	0a0h	051h
@status 0
