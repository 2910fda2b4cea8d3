Fatal controller errors during the surface checks: RDCHK ALL offers the
sector that aborts to the AST, reports it with "** Aborting **" and ends,
so unit 2's later bad sector is never reached; WRTCHK ends the same way at
a sector that will not take a write. The next command still runs.
@sh rivuzaz-disk create disk.img --cylinders 30 --heads 4
@sh cp "$SRC/commands/testdata/cmd_disks.cnf" RIVUZAZ.CNF
@sh printf '\n\n\n1\n\n\nCLEARAST\nFORMAT ALL\nYES\nEXIT\n' | rivuzaz --disk0 disk.img > prep.out 2> prep.err
@sh rivuzaz-disk defect disk.img 20 2 2 abort
@sh rivuzaz-disk defect disk.img 25 0 1 uncorrectable
@sh rivuzaz-disk defect disk.img 10 1 9 write-fault
@args --disk0 disk.img
@stdin



1


RDCHK ALL
WRTCHK 1
YES
DISPLAY
EXIT
NO
@stdout
@include banner
@include setup_cmd_disks
@include help
Cmd: 
Checking logical drive 0...
\rCyl:   0\rCyl:   1\rCyl:   2\rCyl:   3\rCyl:   4\rCyl:   5\rCyl:   6\rCyl:   7
Checking logical drive 1...
\rCyl:   8\rCyl:   9\rCyl:  10\rCyl:  11\rCyl:  12\rCyl:  13\rCyl:  14\rCyl:  15
Checking logical drive 2...
\rCyl:  15\rCyl:  16\rCyl:  17\rCyl:  18\rCyl:  19\rCyl:  20
Bad sector at Cyl 20, Head 2, Sector 2: appended to AST

Cmd: Are you sure (YES/NO) [NO]: 
Checking logical drive 1...
\rChecking pattern # 1
\rCyl:   8\rCyl:   9\rCyl:  10
Bad sector at Cyl 10, Head 1, Sector 9: appended to AST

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
1	10	1	9
2	20	2	2

Cmd: Marking sectors found in AST
\aCan't mark bad blocks. Try again (YES/NO) [NO]: \
@stderr
\aCommand abort error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	004h	000h	002h	014h	000h	0a2h	051h
** Aborting **
\aWrite fault error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	000h	000h	009h	00ah	000h	0a1h	070h
** Aborting **
\aWrite fault error
hpdat	hperr	hpsc	hpsec	hpcl	hpch	hpsdh	hpcsr
000h	000h	011h	00eh	00ah	000h	0a1h	070h
@status 0
