RDCHK and WRTCHK on a formatted disk of three units with bad sectors of
every readable kind spread over two units: they are appended in sorted
order with their error reports ("Correctable data" among them); a second
RDCHK passes over them in silence; EXIT marks them in their tracks, and a
later session checks in silence. WRTCHK answered NO writes nothing.
@sh rivuzaz-disk create disk.img --cylinders 30 --heads 4
@sh cp "$SRC/commands/testdata/cmd_disks.cnf" RIVUZAZ.CNF
@sh printf '\n\n\n1\n\n\nCLEARAST\nFORMAT ALL\nYES\nEXIT\n' | rivuzaz --disk0 disk.img > prep.out 2> prep.err
@sh rivuzaz-disk defect disk.img 12 3 7 uncorrectable
@sh rivuzaz-disk defect disk.img 9 0 0 no-dam
@sh rivuzaz-disk defect disk.img 5 1 4 no-id
@sh rivuzaz-disk defect disk.img 2 0 16 correctable
@args --disk0 disk.img
@stdin



1


RDCHK 1 0
DISPLAY
RDCHK 0
WRTCHK 0
NO
WRTCHK 1
YES
EXIT
@check rivuzaz-disk show disk.img > show.txt && grep -qx '  cylinder 2 head 0: interleave 7, bad-block IDs: 16' show.txt && grep -qx '  cylinder 5 head 1: interleave 7, bad-block IDs: 4' show.txt && grep -qx '  cylinder 9 head 0: interleave 7, bad-block IDs: 0' show.txt && grep -qx '  cylinder 12 head 3: interleave 7, bad-block IDs: 7' show.txt && grep -qx '  4 entries' show.txt
@check printf '\n\n\n1\n\n\nRDCHK ALL\nEXIT\n' | rivuzaz --disk0 disk.img > again.out 2> again.err && [ ! -s again.err ] && ! grep -q 'Bad sector' again.out && grep -q 'Checking logical drive 2' again.out
@stdout
@include banner
@include setup_cmd_disks
@include help
Cmd: 
Checking logical drive 0...
\rCyl:   0\rCyl:   1\rCyl:   2
Bad sector at Cyl 2, Head 0, Sector 16: appended to AST
\rCyl:   3\rCyl:   4\rCyl:   5
Bad sector at Cyl 5, Head 1, Sector 4: appended to AST
\rCyl:   6\rCyl:   7
Checking logical drive 1...
\rCyl:   8\rCyl:   9
Bad sector at Cyl 9, Head 0, Sector 0: appended to AST
\rCyl:  10\rCyl:  11\rCyl:  12
Bad sector at Cyl 12, Head 3, Sector 7: appended to AST
\rCyl:  13\rCyl:  14\rCyl:  15
Cmd: ** Drive parameters **
	Name:				THREE UNIT 30x4
	I/O address:			300 hex
	Number of drives:		1
	Number of cylinders:		30
	Number of heads:		4
	Step rate code:			05 hex
	Write precompensation cylinder:	15
	Landing zone cylinder:		29
	Tracks reserved for alternate sectors:	2

** Logical drive definitions **
    Logical drive 0
	Starting cylinder:		0
	Starting head:			2
	Media descriptor byte:		f8 hex
	Blocks per allocation unit:	1
	File Allocation Table size:	2 blocks
	Root directory size:		1 blocks (16 directory entries)
	Total blocks:			510
	Free bytes:			258048
    Logical drive 1
	Starting cylinder:		8
	Starting head:			0
	Media descriptor byte:		f9 hex
	Blocks per allocation unit:	1
	File Allocation Table size:	2 blocks
	Root directory size:		2 blocks (32 directory entries)
	Total blocks:			510
	Free bytes:			257536
    Logical drive 2
	Starting cylinder:		15
	Starting head:			2
	Media descriptor byte:		f8 hex
	Blocks per allocation unit:	1
	File Allocation Table size:	3 blocks
	Root directory size:		4 blocks (64 directory entries)
	Total blocks:			986
	Free bytes:			499200

** Format parameters **
	Unit:				0
	Sector Size:			512
	Skew Factor:			7

Alternate Sector Table:

Entry	Cyl	Head	Sector
-----	---	----	------
1	2	0	16
2	5	1	4
3	9	0	0
4	12	3	7

Cmd: 
Checking logical drive 0...
\rCyl:   0\rCyl:   1\rCyl:   2\rCyl:   3\rCyl:   4\rCyl:   5\rCyl:   6\rCyl:   7
Cmd: Are you sure (YES/NO) [NO]: 
Cmd: Are you sure (YES/NO) [NO]: 
Checking logical drive 1...
\rChecking pattern # 1
\rCyl:   8\rCyl:   9\rCyl:  10\rCyl:  11\rCyl:  12\rCyl:  13\rCyl:  14\rCyl:  15\rCyl:   8\rCyl:   9\rCyl:  10\rCyl:  11\rCyl:  12\rCyl:  13\rCyl:  14\rCyl:  15\rChecking pattern # 2
\rCyl:   8\rCyl:   9\rCyl:  10\rCyl:  11\rCyl:  12\rCyl:  13\rCyl:  14\rCyl:  15\rCyl:   8\rCyl:   9\rCyl:  10\rCyl:  11\rCyl:  12\rCyl:  13\rCyl:  14\rCyl:  15\rChecking pattern # 3
\rCyl:   8\rCyl:   9\rCyl:  10\rCyl:  11\rCyl:  12\rCyl:  13\rCyl:  14\rCyl:  15\rCyl:   8\rCyl:   9\rCyl:  10\rCyl:  11\rCyl:  12\rCyl:  13\rCyl:  14\rCyl:  15\rChecking pattern # 4
\rCyl:   8\rCyl:   9\rCyl:  10\rCyl:  11\rCyl:  12\rCyl:  13\rCyl:  14\rCyl:  15\rCyl:   8\rCyl:   9\rCyl:  10\rCyl:  11\rCyl:  12\rCyl:  13\rCyl:  14\rCyl:  15
Cmd: Marking sectors found in AST
@stderr
\aCorrectable data error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	000h	000h	010h	002h	000h	0a0h	054h
\aRecord not found error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	010h	000h	004h	005h	000h	0a1h	051h
\aData Address Mark not found error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	001h	000h	000h	009h	000h	0a0h	051h
\aUncorrectable data error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	040h	000h	007h	00ch	000h	0a3h	051h
@status 0
